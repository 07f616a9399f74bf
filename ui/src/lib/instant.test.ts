import { describe, expect, it } from "vitest";
import { Instant, toInstant } from "./instant";

const ms = Date.UTC(2025, 0, 2, 3, 4, 5);

describe("toInstant", () => {
  it.each<[string, unknown, number | null]>([
    ["epoch milliseconds", ms, ms],
    ["a date-time", new Date(ms), ms],
    ["ISO text with milliseconds", "2025-01-02T03:04:05.000Z", ms],
    ["ISO text with an offset", "2025-01-02T04:04:05+01:00", ms],
    ["an instant", Instant.fromEpochMs(ms), ms],
    ["the epoch itself", 0, 0],
    ["an invalid date", new Date(Number.NaN), null],
    ["text that is not ISO-8601", "January 2, 2025", null],
    ["a number as text", "1735787045000", null],
    ["an impossible date", "2025-13-45T00:00:00Z", null],
    ["NaN", Number.NaN, null],
    ["infinity", Number.POSITIVE_INFINITY, null],
    ["null", null, null],
    ["no value", undefined, null],
  ])("reads %s", (_name, value, expected) => {
    expect(toInstant(value)?.epochMs ?? null).toBe(expected);
  });

  it("compares and writes all three forms alike", () => {
    const [a, b, c] = [ms, new Date(ms), "2025-01-02T03:04:05.000Z"].map(
      (form) => toInstant(form) as Instant,
    ) as [Instant, Instant, Instant];
    expect(a.equals(b) && b.equals(c)).toBe(true);
    expect(JSON.stringify({ at: a })).toBe('{"at":"2025-01-02T03:04:05.000Z"}');
    const later = Instant.fromEpochMs(ms + 1) as Instant;
    expect(a.isBefore(later) && later.isAfter(c)).toBe(true);
    expect([later, a].sort(Instant.compare)).toEqual([a, later]);
    expect(toInstant(JSON.parse(JSON.stringify(later)))?.equals(later)).toBe(true);
  });
});
