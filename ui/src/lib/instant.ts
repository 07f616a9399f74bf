// One type for a moment in time. The service sends moments as milliseconds since the Unix
// epoch or as date-times marked in the value envelope; a result restored from the persisted
// query cache holds them as ISO-8601 text. Every reader turns all three into an `Instant`
// through `toInstant`, so that moments compare and format alike whatever their origin.

/** A moment as it may sit in a result: epoch milliseconds, a date-time, or ISO-8601 text. */
export type InstantValue = number | string | Date;

// Calendar date, optionally followed by a time of day with optional fraction and offset.
const isoPattern =
  /^[+-]?\d{4,6}-\d{2}-\d{2}(?:[T ]\d{2}:\d{2}(?::\d{2}(?:\.\d{1,9})?)?(?:Z|[+-]\d{2}:?\d{2})?)?$/i;

export class Instant {
  private constructor(readonly epochMs: number) {}

  /** The instant `ms` milliseconds after the Unix epoch; null for a non-finite number. */
  static fromEpochMs(ms: number): Instant | null {
    return Number.isFinite(ms) && Math.abs(ms) <= 8.64e15 ? new Instant(ms) : null;
  }

  static now(): Instant {
    return new Instant(Date.now());
  }

  /** Orders two instants: negative when `a` is earlier, 0 when equal, positive when later. */
  static compare(a: Instant, b: Instant): number {
    return a.epochMs - b.epochMs;
  }

  isBefore(other: Instant): boolean {
    return this.epochMs < other.epochMs;
  }

  isAfter(other: Instant): boolean {
    return this.epochMs > other.epochMs;
  }

  equals(other: Instant): boolean {
    return this.epochMs === other.epochMs;
  }

  toDate(): Date {
    return new Date(this.epochMs);
  }

  /** UTC text with milliseconds, the form the value envelope writes date-times in. */
  toISOString(): string {
    return new Date(this.epochMs).toISOString();
  }

  /** Serialised as ISO-8601 text, which `toInstant` reads back. */
  toJSON(): string {
    return this.toISOString();
  }

  valueOf(): number {
    return this.epochMs;
  }
}

/**
 * Reads a moment from any of its forms. Returns null for anything that is not a valid moment
 * (absent values, invalid dates, text that is not ISO-8601, non-finite numbers).
 */
export function toInstant(value: unknown): Instant | null {
  if (value instanceof Instant) return value;
  if (typeof value === "number") return Instant.fromEpochMs(value);
  if (value instanceof Date) return Instant.fromEpochMs(value.getTime());
  if (typeof value === "string") {
    const text = value.trim();
    if (!isoPattern.test(text)) return null;
    return Instant.fromEpochMs(Date.parse(text));
  }
  return null;
}
