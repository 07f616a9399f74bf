import { describe, expect, it } from "vitest";
import {
  formatCompactCount,
  formatDuration,
  formatNumber,
  formatPercent,
  formatRelativeTime,
} from "./index";

const NOW = Date.UTC(2025, 5, 15, 12, 0, 0);
const SEC = 1000;
const MIN = 60 * SEC;
const HOUR = 60 * MIN;
const DAY = 24 * HOUR;

describe("relative time in English", () => {
  it.each<[string, number, string]>([
    ["now", 0, "just now"],
    ["59 seconds", 59 * SEC, "just now"],
    ["in the future", -5 * MIN, "just now"],
    ["one minute", MIN, "1m"],
    ["59 minutes", 59 * MIN + 59 * SEC, "59m"],
    ["one hour", HOUR, "1h"],
    ["23 hours", 23 * HOUR + 59 * MIN, "23h"],
    ["one day", DAY, "yesterday"],
    ["47 hours", 47 * HOUR, "yesterday"],
    ["two days", 2 * DAY, "2d"],
    ["six days", 6 * DAY + 23 * HOUR, "6d"],
    ["one week", 7 * DAY, "1w"],
    ["34 days", 34 * DAY, "4w"],
    ["35 days", 35 * DAY, "1mo"],
    ["359 days", 359 * DAY, "11mo"],
    ["360 days", 360 * DAY, "1y"],
    ["365 days", 365 * DAY, "1y"],
    ["three years", 3 * 365 * DAY, "3y"],
  ])("%s ago", (_name, ago, expected) => {
    expect(formatRelativeTime(NOW - ago, "en", NOW)).toBe(expected);
  });

  it("accepts dates, epoch milliseconds and ISO text alike", () => {
    const then = NOW - 3 * HOUR;
    expect(formatRelativeTime(new Date(then), "en", NOW)).toBe("3h");
    expect(formatRelativeTime(then, "en", NOW)).toBe("3h");
    expect(formatRelativeTime(new Date(then).toISOString(), "en", NOW)).toBe("3h");
  });

  it("treats unreadable text as now", () => {
    expect(formatRelativeTime("not a date", "en", NOW)).toBe("just now");
  });
});

describe("relative time in other languages", () => {
  const rtf = (lng: string) =>
    new Intl.RelativeTimeFormat(lng, { numeric: "auto", style: "narrow" });
  it.each<[string, number, number, Intl.RelativeTimeFormatUnit]>([
    ["sw", 10 * SEC, 0, "second"],
    ["sw", 5 * MIN, 5, "minute"],
    ["ha", 3 * HOUR, 3, "hour"],
    ["yo", DAY, 1, "day"],
    ["zu", 3 * DAY, 3, "day"],
    ["ig", 14 * DAY, 2, "week"],
    ["ar", 90 * DAY, 3, "month"],
    ["ar", 800 * DAY, 2, "year"],
  ])("%s, %d ms ago, in %d %s", (lng, ago, value, unit) => {
    expect(formatRelativeTime(NOW - ago, lng, NOW)).toBe(rtf(lng).format(-value, unit));
  });

  it("says yesterday the language's own way", () => {
    expect(formatRelativeTime(NOW - DAY, "sw", NOW)).toBe("jana");
    expect(formatRelativeTime(NOW - DAY, "zu", NOW)).toBe("izolo");
  });
});

describe("compact count", () => {
  it.each<[number, string, string]>([
    [0, "en", "0"],
    [999, "en", "999"],
    [1000, "en", "1.0k"],
    [1050, "en", "1.1k"],
    [1500000, "en", "1500.0k"],
    [999, "sw", "999"],
    [1000, "sw", "elfu\u00a01"],
    [1500000, "ha", "1.5M"],
    [1234, "ha", "1.2K"],
  ])("%d in %s", (count, lng, expected) => {
    expect(formatCompactCount(count, lng)).toBe(expected);
  });
});

describe("numbers and percentages", () => {
  it.each<[number, string, string]>([
    [1234567, "en", "1,234,567"],
    [1234.6, "en", "1,235"],
    [0, "en", "0"],
    [1234567, "sw", new Intl.NumberFormat("sw").format(1234567)],
  ])("number %d in %s", (value, lng, expected) => {
    expect(formatNumber(value, lng)).toBe(expected);
  });

  it.each<[number, string, string]>([
    [0.425, "en", "43%"],
    [0, "en", "0%"],
    [1, "en", "100%"],
    [Number.NaN, "en", "0%"],
    [Number.POSITIVE_INFINITY, "en", "0%"],
    [0.5, "ar", new Intl.NumberFormat("ar", { style: "percent" }).format(0.5)],
  ])("percent %d in %s", (share, lng, expected) => {
    expect(formatPercent(share, lng)).toBe(expected);
  });
});

describe("durations", () => {
  it.each<[number, string]>([
    [0, "0m"],
    [29, "0m"],
    [30, "1m"],
    [45 * 60, "45m"],
    [59 * 60 + 29, "59m"],
    [59 * 60 + 30, "1h"],
    [2 * 3600, "2h"],
    [3600 + 5 * 60, "1h 5m"],
    [26 * 3600 + 60, "26h 1m"],
    [-120, "0m"],
    [Number.NaN, "0m"],
  ])("%d seconds", (seconds, expected) => {
    expect(formatDuration(seconds, "en")).toBe(expected);
  });

  it("uses the language's narrow unit names", () => {
    const unit = (u: string, v: number) =>
      new Intl.NumberFormat("sw", { style: "unit", unit: u, unitDisplay: "narrow" }).format(v);
    expect(formatDuration(3900, "sw")).toBe(`${unit("hour", 1)} ${unit("minute", 5)}`);
  });
});
