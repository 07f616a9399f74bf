import { useFormat } from "@/lib/format/use-format";
import { cn } from "./cn";

export interface CountBadgeProps {
  count: number;
  /** Height and minimum width in pixels. */
  size?: number;
  className?: string;
}

/** The padding and font size of a count badge of `size` pixels. */
export function countBadgeMetrics(size: number) {
  return {
    height: size,
    minWidth: size,
    paddingInline: Math.round(size * 0.28),
    fontSize: Math.round(size * 0.55),
  };
}

/** A round count label in the accent colours, with bold tabular digits. */
export function CountBadge({ count, size = 20, className }: CountBadgeProps) {
  const { number } = useFormat();
  const metrics = countBadgeMetrics(size);
  return (
    <span
      data-slot="count-badge"
      className={cn(
        "inline-flex items-center justify-center rounded-full bg-primary font-bold leading-none text-primary-foreground tabular-nums",
        className,
      )}
      style={{
        height: metrics.height,
        minWidth: metrics.minWidth,
        paddingInline: metrics.paddingInline,
        fontSize: metrics.fontSize,
      }}
    >
      {number(count)}
    </span>
  );
}
