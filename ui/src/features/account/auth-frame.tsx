// The frame every account screen is drawn in: the wordmark, the picture column or the patterned
// band, the form column with its title, subtitle, content and footer; and the frame's buttons
// and footer links.

import { Link } from "@tanstack/react-router";
import { ArrowLeft, Loader2 } from "lucide-react";
import type { ButtonHTMLAttributes, ComponentType, CSSProperties, ReactNode } from "react";
import { useTranslation } from "react-i18next";

/** The gold of the wordmark and the dark theme's accent. */
export const GOLD = "oklch(79.5% 0.184 86.047)";

/**
 * The accent: gold on dark, deep indigo on light. Buttons draw on it in indigo (on gold) or
 * near-white (on indigo). Set on the frame's root; everything inside reads the variables.
 */
export const accentVariables =
  "[--auth-accent:oklch(36%_0.17_277)] [--auth-accent-foreground:oklch(98.5%_0.01_277)] dark:[--auth-accent:oklch(79.5%_0.184_86.047)] dark:[--auth-accent-foreground:oklch(32%_0.14_277)]";

export const accentText = "text-[var(--auth-accent)]";

/** An original lattice of gold threads over deep indigo; `scale` is the tile size in pixels. */
export function patternStyle(scale: number): CSSProperties {
  const gold = "oklch(79.5% 0.184 86.047 / 0.32)";
  const faint = "oklch(79.5% 0.184 86.047 / 0.14)";
  return {
    backgroundColor: "oklch(24% 0.09 277)",
    backgroundImage: [
      `radial-gradient(circle at 50% 50%, ${gold} 0 ${scale * 0.06}px, transparent ${scale * 0.07}px)`,
      `repeating-linear-gradient(45deg, ${faint} 0 1px, transparent 1px ${scale / 2}px)`,
      `repeating-linear-gradient(-45deg, ${faint} 0 1px, transparent 1px ${scale / 2}px)`,
      "linear-gradient(160deg, oklch(30% 0.11 280), oklch(20% 0.07 260))",
    ].join(", "),
    backgroundSize: `${scale}px ${scale}px, auto, auto, cover`,
  };
}

/** The short gold rule, the product name in italic serif type and the tagline. */
export function Wordmark({
  tagline,
  size = "large",
}: {
  tagline: string;
  size?: "large" | "small";
}) {
  const { t } = useTranslation();
  return (
    <div className="flex flex-col items-start gap-2 text-white">
      <span aria-hidden="true" className="h-0.5 w-10 rounded-full" style={{ background: GOLD }} />
      <span
        className={`font-serif italic leading-none ${size === "large" ? "text-5xl" : "text-4xl"}`}
      >
        {t("web:meta.title")}
      </span>
      <span className="text-xs font-semibold uppercase tracking-[0.3em]" style={{ color: GOLD }}>
        {tagline}
      </span>
    </div>
  );
}

function BackButton({ onBack }: { onBack: () => void }) {
  const { t } = useTranslation();
  return (
    <button
      type="button"
      onClick={onBack}
      aria-label={t("common.back")}
      className="inline-flex size-10 items-center justify-center rounded-full bg-black/35 text-white backdrop-blur-sm hover:bg-black/50 focus-visible:outline-2 focus-visible:outline-white"
    >
      <ArrowLeft aria-hidden="true" className="size-5 rtl:-scale-x-100" />
    </button>
  );
}

/** The two picture sizes, chosen by the width the column gets. */
export const FRAME_PICTURES = [
  { src: "/auth/frame-960.webp", width: 960 },
  { src: "/auth/frame-1600.webp", width: 1600 },
] as const;

export interface AuthFrameProps {
  variant: "full" | "strip";
  /** Under the product name; defaults to the product's own. */
  tagline?: string;
  title: string;
  subtitle?: ReactNode;
  /** Shown above the title (a step counter, a greeting). */
  header?: ReactNode;
  onBack?: () => void;
  children: ReactNode;
  footer?: ReactNode;
}

export function AuthFrame({
  variant,
  tagline,
  title,
  subtitle,
  header,
  onBack,
  children,
  footer,
}: AuthFrameProps) {
  const { t } = useTranslation();
  const line = tagline ?? t("web:auth.tagline");

  const column = (
    <div className="mx-auto flex min-h-full w-full max-w-[540px] flex-col px-6 py-8 sm:px-8 lg:py-12">
      {header}
      <h1 className="font-serif text-3xl font-semibold leading-tight text-foreground sm:text-4xl">
        {title}
      </h1>
      {subtitle && <p className="mt-2 text-base text-muted-foreground">{subtitle}</p>}
      <div className="mt-8 flex flex-col">{children}</div>
      {footer && <div className="mt-auto pt-10 text-center text-sm">{footer}</div>}
    </div>
  );

  if (variant === "strip") {
    return (
      <div
        data-frame="strip"
        className={`flex min-h-full flex-col bg-background ${accentVariables}`}
      >
        <div
          data-slot="frame-band"
          aria-hidden={onBack ? undefined : true}
          className="flex h-14 shrink-0 items-center px-4"
          style={patternStyle(28)}
        >
          {onBack && <BackButton onBack={onBack} />}
        </div>
        <main className="flex flex-1 flex-col">{column}</main>
      </div>
    );
  }

  return (
    <div
      data-frame="full"
      className={`flex min-h-full flex-col bg-background lg:grid lg:h-full lg:grid-cols-2 xl:grid-cols-[5fr_4fr] ${accentVariables}`}
    >
      <aside
        data-slot="frame-picture"
        className="relative hidden overflow-hidden lg:block"
        style={patternStyle(64)}
      >
        <img
          src={FRAME_PICTURES[0].src}
          srcSet={FRAME_PICTURES.map((p) => `${p.src} ${p.width}w`).join(", ")}
          sizes="(min-width: 1280px) 56vw, 50vw"
          alt=""
          className="absolute inset-0 size-full object-cover"
        />
        <div
          aria-hidden="true"
          className="absolute inset-0 bg-gradient-to-b from-black/55 via-black/20 to-black/70"
        />
        <div className="relative flex items-start justify-between gap-4 p-10">
          <Wordmark tagline={line} />
          {onBack && <BackButton onBack={onBack} />}
        </div>
      </aside>
      <div
        data-slot="frame-band"
        className="relative flex h-[250px] shrink-0 items-end justify-between p-6 lg:hidden"
        style={patternStyle(64)}
      >
        <Wordmark tagline={line} size="small" />
        {onBack && (
          <div className="absolute top-4 start-4">
            <BackButton onBack={onBack} />
          </div>
        )}
      </div>
      <main className="flex flex-1 flex-col lg:min-h-0 lg:overflow-y-auto">{column}</main>
    </div>
  );
}

export interface FrameButtonProps
  extends Omit<ButtonHTMLAttributes<HTMLButtonElement>, "children" | "disabled"> {
  label: string;
  icon?: ComponentType<{ className?: string; "aria-hidden"?: boolean | "true" }> | undefined;
  variant?: "primary" | "quiet";
  /** A spinner instead of the label; the button is disabled meanwhile. */
  busy?: boolean;
  disabled?: boolean;
}

/** The frame's button: filled with the accent (primary) or outlined (quiet). */
export function FrameButton({
  label,
  icon: Icon,
  variant = "primary",
  busy = false,
  disabled = false,
  type = "button",
  className = "",
  ...rest
}: FrameButtonProps) {
  const look =
    variant === "primary"
      ? "bg-[var(--auth-accent)] text-[var(--auth-accent-foreground)] hover:brightness-110"
      : "border border-border-strong bg-transparent text-foreground hover:bg-accent";
  return (
    <button
      {...rest}
      type={type}
      disabled={busy || disabled}
      aria-busy={busy || undefined}
      aria-label={busy ? label : rest["aria-label"]}
      className={`relative inline-flex h-12 w-full items-center justify-center gap-2 rounded-xl px-5 text-sm font-semibold transition-[filter,background-color] focus-visible:outline-2 focus-visible:outline-offset-2 focus-visible:outline-[var(--auth-accent)] disabled:cursor-not-allowed disabled:opacity-[0.55] ${look} ${className}`}
    >
      {busy ? (
        <Loader2 aria-hidden="true" className="size-5 animate-spin" />
      ) : (
        <>
          {Icon && <Icon aria-hidden="true" className="size-5" />}
          <span>{label}</span>
        </>
      )}
    </button>
  );
}

export type FooterTarget = "/sign-in" | "/sign-up";

/** A prompt and an action word that goes to another screen in place of this one. */
export function FooterLink({
  prompt,
  action,
  to,
}: {
  prompt: string;
  action: string;
  to: FooterTarget;
}) {
  return (
    <p className="text-muted-foreground">
      {prompt}{" "}
      <Link to={to} replace className={`font-semibold hover:underline ${accentText}`}>
        {action}
      </Link>
    </p>
  );
}
