import { useState } from "react";
import { fileAddress } from "@/lib/file-address";
import { nameHash } from "@/lib/name-hash";
import { cn } from "./cn";

/**
 * Background and text colour pairs, picked by the name hash modulo 6. Each pair keeps a contrast
 * of at least 4.5:1, as small text needs.
 */
export const AVATAR_COLOURS = [
  ["hsl(40 42% 33%)", "hsl(45 50% 85%)"],
  ["hsl(225 45% 40%)", "hsl(200 55% 84%)"],
  ["hsl(15 55% 39%)", "hsl(35 52% 85%)"],
  ["hsl(150 36% 31%)", "hsl(130 46% 83%)"],
  ["hsl(290 32% 41%)", "hsl(295 46% 87%)"],
  ["hsl(40 16% 34%)", "hsl(40 22% 83%)"],
] as const;

/** The first character of each of the first two space-separated words, upper-cased; "?" when none. */
export function initialsOf(name: string): string {
  const words = name.split(" ").filter((word) => word !== "");
  const initials = words
    .slice(0, 2)
    .map((word) => String.fromCodePoint(word.codePointAt(0) ?? 63).toUpperCase())
    .join("");
  return initials || "?";
}

export interface AvatarProps {
  name: string;
  /** A stored file reference or address; absent or empty: initials only. */
  image?: string | null;
  size?: number;
  className?: string;
}

/** A circle with the person's initials, covered by their picture when it loads. */
export function Avatar({ name, image, size = 32, className }: AvatarProps) {
  const address = fileAddress(image);
  const [failed, setFailed] = useState<string | null>(null);
  const [background, foreground] = AVATAR_COLOURS[nameHash(name) % 6] ?? AVATAR_COLOURS[0];
  return (
    <span
      aria-hidden="true"
      data-slot="avatar"
      className={cn(
        "relative inline-flex shrink-0 items-center justify-center overflow-hidden rounded-full font-semibold select-none",
        className,
      )}
      style={{
        width: size,
        height: size,
        fontSize: Math.round(size * 0.4),
        backgroundColor: background,
        color: foreground,
      }}
    >
      {initialsOf(name)}
      {address && failed !== address && (
        <img
          src={address}
          alt=""
          referrerPolicy="no-referrer"
          className="absolute inset-0 size-full object-cover"
          onError={() => setFailed(address)}
        />
      )}
    </span>
  );
}
