import { describe, expect, it } from "vitest";
import cases from "../../../../tests/fixtures/envelope/cases.json";
import { decodeEnvelope, EnvelopeError, encodeEnvelope } from "./envelope";

// The shared cases describe values in a tagged JSON form; these two helpers turn it into the
// interface's values and back, so that every case can be compared as plain JSON.

type Tagged = unknown;
const tags = ["$bigint", "$date", "$nan", "$hole", "$url", "$regexp", "$set", "$map", "$undefined"];

function tagOf(value: Tagged): [string, unknown] | null {
  if (typeof value !== "object" || value === null || Array.isArray(value)) return null;
  const keys = Object.keys(value);
  const key = keys[0];
  if (keys.length !== 1 || key === undefined || !tags.includes(key)) return null;
  return [key, (value as Record<string, unknown>)[key]];
}

function fromTagged(value: Tagged): unknown {
  const tag = tagOf(value);
  if (tag) {
    const [name, arg] = tag;
    switch (name) {
      case "$bigint":
        return BigInt(arg as string);
      case "$date":
        return arg === null ? new Date(Number.NaN) : new Date(arg as string);
      case "$nan":
        return Number.NaN;
      case "$hole":
      case "$undefined":
        return undefined;
      case "$url":
        return new URL(arg as string);
      case "$regexp": {
        const { source, flags } = arg as { source: string; flags: string };
        return new RegExp(source, flags);
      }
      case "$set":
        return new Set((arg as Tagged[]).map(fromTagged));
      case "$map":
        return new Map((arg as [Tagged, Tagged][]).map(([k, v]) => [fromTagged(k), fromTagged(v)]));
    }
  }
  if (Array.isArray(value)) return value.map(fromTagged);
  if (typeof value === "object" && value !== null) {
    return Object.fromEntries(Object.entries(value).map(([k, v]) => [k, fromTagged(v)]));
  }
  return value;
}

function toTagged(value: unknown, inArray = false): Tagged {
  if (value === undefined) return inArray ? { $hole: true } : { $undefined: true };
  if (typeof value === "bigint") return { $bigint: value.toString() };
  if (typeof value === "number" && Number.isNaN(value)) return { $nan: true };
  if (value instanceof Date) {
    return { $date: Number.isNaN(value.getTime()) ? null : value.toISOString() };
  }
  if (value instanceof URL) return { $url: value.href };
  if (value instanceof RegExp) return { $regexp: { source: value.source, flags: value.flags } };
  if (value instanceof Set) return { $set: [...value].map((m) => toTagged(m, true)) };
  if (value instanceof Map) {
    return { $map: [...value].map(([k, v]) => [toTagged(k, true), toTagged(v, true)]) };
  }
  if (Array.isArray(value)) return Array.from(value, (m) => toTagged(m, true));
  if (typeof value === "object" && value !== null) {
    return Object.fromEntries(Object.entries(value).map(([k, v]) => [k, toTagged(v)]));
  }
  return value;
}

interface ValueCase {
  name: string;
  value: Tagged;
  envelope: unknown;
  direction: "both" | "decode" | "encode";
}
interface ErrorCase {
  name: string;
  envelope: unknown;
  error: string;
}

const all = cases as (ValueCase | ErrorCase)[];
const valueCases = all.filter((c): c is ValueCase => "direction" in c);
const errorCases = all.filter((c): c is ErrorCase => "error" in c);

describe("shared envelope cases", () => {
  it.each(valueCases.filter((c) => c.direction !== "decode"))("encodes: $name", (c) => {
    expect(encodeEnvelope(fromTagged(c.value))).toEqual(c.envelope);
  });

  it.each(valueCases.filter((c) => c.direction !== "encode"))("decodes: $name", (c) => {
    expect(toTagged(decodeEnvelope(structuredClone(c.envelope)))).toEqual(c.value);
  });

  it.each(errorCases)("rejects: $name", (c) => {
    const decode = () => decodeEnvelope(structuredClone(c.envelope));
    expect(decode).toThrow(EnvelopeError);
    expect(decode).toThrow(c.error);
  });
});

describe("value envelope", () => {
  it("writes no value as the empty envelope and reads it back as no value", () => {
    expect(encodeEnvelope(undefined)).toEqual({});
    expect(JSON.stringify(encodeEnvelope(undefined))).toBe("{}");
    expect(JSON.stringify(encodeEnvelope({}))).toBe('{"json":{}}');
    expect(decodeEnvelope({})).toBeUndefined();
    expect(decodeEnvelope(undefined)).toBeUndefined();
  });

  it("reads a body that is not a record as no value", () => {
    expect(decodeEnvelope("<html>Bad gateway</html>")).toBeUndefined();
    expect(decodeEnvelope([1, 2])).toBeUndefined();
  });

  it("encodes the holes of a sparse array as missing elements", () => {
    const sparse: unknown[] = ["a"];
    sparse.length = 3;
    expect(encodeEnvelope(sparse)).toEqual({
      json: ["a", null, null],
      meta: [
        [3, 1],
        [3, 2],
      ],
    });
  });

  it("does not walk objects of a class of their own", () => {
    class Moment {
      constructor(readonly at: Date) {}
      toJSON() {
        return this.at.getTime();
      }
    }
    const at = new Date("2024-01-02T03:04:05.678Z");
    expect(encodeEnvelope({ m: new Moment(at) })).toEqual({ json: { m: at.getTime() } });
  });

  it("keeps a member named __proto__ as a member", () => {
    const input = JSON.parse('{"__proto__": {"polluted": true}, "a": "x"}');
    const text = JSON.stringify(encodeEnvelope(input));
    expect(text).toBe('{"json":{"__proto__":{"polluted":true},"a":"x"}}');
    expect(({} as Record<string, unknown>).polluted).toBeUndefined();
  });

  it("leaves the decoded body unchanged", () => {
    const body = {
      json: { at: "2024-01-02T03:04:05.678Z", s: [1] },
      meta: [
        [1, "at"],
        [6, "s"],
      ],
    };
    const copy = structuredClone(body);
    const decoded = decodeEnvelope(body) as { at: Date; s: Set<number> };
    expect(decoded.at).toBeInstanceOf(Date);
    expect(decoded.s).toEqual(new Set([1]));
    expect(body).toEqual(copy);
  });

  it("yields no partial value when a later entry fails", () => {
    const body = {
      json: { a: "1", b: "x" },
      meta: [
        [0, "a"],
        [1, "gone"],
      ],
    };
    expect(() => decodeEnvelope(body)).toThrow("Path segment: gone");
    expect(body.json.a).toBe("1");
  });
});
