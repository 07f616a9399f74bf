import { formatLocale } from "./locale";

export { formatLocale } from "./locale";

/** A moment as the service may deliver it: a Date, milliseconds since the epoch, or ISO text. */
export type InstantLike = Date | number | string;

function toMillis(instant: InstantLike): number {
  if (instant instanceof Date) return instant.getTime();
  if (typeof instant === "number") return instant;
  return Date.parse(instant);
}

const MINUTE = 60_000;

type Step = { unit: Intl.RelativeTimeFormatUnit; value: number; english: string };

/** Picks the unit and count for a time `elapsedMs` in the past. */
function relativeStep(elapsedMs: number): Step {
  const m = Math.floor(elapsedMs / MINUTE);
  const h = Math.floor(m / 60);
  const d = Math.floor(h / 24);
  const w = Math.floor(d / 7);
  const mo = Math.floor(d / 30);
  // 360 to 364 days are 12 months but not yet a whole year: count them as one year.
  const y = Math.max(1, Math.floor(d / 365));
  if (m < 1) return { unit: "second", value: 0, english: "just now" };
  if (m < 60) return { unit: "minute", value: m, english: `${m}m` };
  if (h < 24) return { unit: "hour", value: h, english: `${h}h` };
  if (d === 1) return { unit: "day", value: 1, english: "yesterday" };
  if (d < 7) return { unit: "day", value: d, english: `${d}d` };
  if (w < 5) return { unit: "week", value: w, english: `${w}w` };
  if (mo < 12) return { unit: "month", value: mo, english: `${mo}mo` };
  return { unit: "year", value: y, english: `${y}y` };
}

/**
 * How long ago `instant` was, shortly: "just now", "5m", "3h", "yesterday", "4d", "2w", "3mo",
 * "1y" in English; other languages use their own narrow relative-time wording. Future
 * instants count as now; an unreadable instant too.
 */
export function formatRelativeTime(
  instant: InstantLike,
  language: string,
  now: number = Date.now(),
): string {
  const elapsed = now - toMillis(instant);
  const step = relativeStep(Number.isFinite(elapsed) ? Math.max(0, elapsed) : 0);
  if (language === "en") return step.english;
  return new Intl.RelativeTimeFormat(formatLocale(language), {
    numeric: "auto",
    style: "narrow",
  }).format(-step.value, step.unit);
}

/** A count in little space: "999", "1.0k", "1500.0k" in English; compact notation otherwise. */
export function formatCompactCount(count: number, language: string): string {
  if (language === "en") return count >= 1000 ? `${(count / 1000).toFixed(1)}k` : String(count);
  return new Intl.NumberFormat(formatLocale(language), {
    notation: "compact",
    maximumFractionDigits: 1,
  }).format(count);
}

/** A whole number with the language's digit grouping and no decimals. */
export function formatNumber(value: number, language: string): string {
  return new Intl.NumberFormat(formatLocale(language), { maximumFractionDigits: 0 }).format(value);
}

/** A share (0.42) as a whole percentage ("42%"); a share that is not a finite number is 0 %. */
export function formatPercent(share: number, language: string): string {
  return new Intl.NumberFormat(formatLocale(language), {
    style: "percent",
    maximumFractionDigits: 0,
  }).format(Number.isFinite(share) ? share : 0);
}

/**
 * A duration given in seconds, rounded to whole minutes: "45m", "2h", "1h 5m" (narrow unit
 * names of the language). Negative or unreadable durations are 0 minutes.
 */
export function formatDuration(seconds: number, language: string): string {
  const totalMinutes = Number.isFinite(seconds) ? Math.max(0, Math.round(seconds / 60)) : 0;
  const locale = formatLocale(language);
  const unit = (u: "hour" | "minute", v: number) =>
    new Intl.NumberFormat(locale, { style: "unit", unit: u, unitDisplay: "narrow" }).format(v);
  const hours = Math.floor(totalMinutes / 60);
  const minutes = totalMinutes % 60;
  if (hours === 0) return unit("minute", minutes);
  if (minutes === 0) return unit("hour", hours);
  return `${unit("hour", hours)} ${unit("minute", minutes)}`;
}
