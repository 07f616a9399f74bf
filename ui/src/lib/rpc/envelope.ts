// The value envelope: the body of every procedure request and of every answer that carries a
// value. `json` holds the value with everything JSON cannot express replaced; `meta` lists one
// entry per replaced value: a type code followed by the path from the root of `json`.

export type JsonValue = null | boolean | number | string | JsonValue[] | { [k: string]: JsonValue };

export type MetaPathElement = string | number;
/** A type code followed by the path of the replaced value. */
export type MetaEntry = [number, ...MetaPathElement[]];

export interface ValueEnvelope {
  json?: JsonValue;
  meta?: MetaEntry[];
}

export const MetaCode = {
  bigint: 0,
  date: 1,
  nan: 2,
  missing: 3,
  url: 4,
  regexp: 5,
  set: 6,
  map: 7,
} as const;

/** A malformed envelope, including a meta path that leads to no own member. */
export class EnvelopeError extends Error {
  override name = "EnvelopeError";
}

function invalid(detail: string): EnvelopeError {
  return new EnvelopeError(`Invalid value envelope: ${detail}`);
}

function nonExistentPath(segment: MetaPathElement): EnvelopeError {
  return new EnvelopeError(
    `Security error: accessing non-existent path during deserialization. Path segment: ${segment}`,
  );
}

export function isPlainRecord(value: unknown): value is Record<string, unknown> {
  if (typeof value !== "object" || value === null) return false;
  const proto = Object.getPrototypeOf(value);
  return proto === Object.prototype || proto === null;
}

const hasOwn = (target: unknown, key: MetaPathElement): boolean =>
  typeof target === "object" && target !== null && Object.hasOwn(target, key);

// ---------------------------------------------------------------------------------------------
// Encoding

/**
 * Encodes a value. `undefined` (no value) gives the envelope of no value, `{}`. Only plain
 * records and arrays are walked; record members that are missing are left out, missing array
 * elements become `null` with a code-3 entry. Entries follow a depth-first walk, with the
 * entry of a set or map after the entries of its members.
 */
export function encodeEnvelope(value: unknown): ValueEnvelope {
  if (value === undefined) return {};
  const meta: MetaEntry[] = [];
  const json = encodeValue(value, [], meta);
  return meta.length > 0 ? { json, meta } : { json };
}

function encodeValue(value: unknown, path: MetaPathElement[], meta: MetaEntry[]): JsonValue {
  switch (typeof value) {
    case "bigint":
      meta.push([MetaCode.bigint, ...path]);
      return value.toString();
    case "number":
      if (Number.isNaN(value)) {
        meta.push([MetaCode.nan, ...path]);
        return null;
      }
      return value;
    case "string":
    case "boolean":
      return value;
    case "undefined":
      // Reached only for an array element or the root (record members are skipped).
      meta.push([MetaCode.missing, ...path]);
      return null;
    case "object":
      break;
    default:
      // Functions and symbols have no JSON form; JSON text would drop them as well.
      return null;
  }
  if (value === null) return null;
  if (value instanceof Date) {
    meta.push([MetaCode.date, ...path]);
    return Number.isNaN(value.getTime()) ? null : value.toISOString();
  }
  if (value instanceof URL) {
    meta.push([MetaCode.url, ...path]);
    return value.href;
  }
  if (value instanceof RegExp) {
    meta.push([MetaCode.regexp, ...path]);
    return `/${value.source}/${value.flags}`;
  }
  if (value instanceof Set) {
    const members = [...value].map((member, i) => encodeValue(member, [...path, i], meta));
    meta.push([MetaCode.set, ...path]);
    return members;
  }
  if (value instanceof Map) {
    const pairs = [...value].map(
      ([k, v], i): JsonValue => [
        encodeValue(k, [...path, i, 0], meta),
        encodeValue(v, [...path, i, 1], meta),
      ],
    );
    meta.push([MetaCode.map, ...path]);
    return pairs;
  }
  if (Array.isArray(value)) {
    const out: JsonValue[] = [];
    // Index loop, not map(): map() skips holes, which must be encoded as missing elements.
    for (let i = 0; i < value.length; i++) out.push(encodeValue(value[i], [...path, i], meta));
    return out;
  }
  if (isPlainRecord(value)) {
    const out: Record<string, JsonValue> = {};
    for (const [key, member] of Object.entries(value)) {
      if (member === undefined) continue;
      const encoded = encodeValue(member, [...path, key], meta);
      // A member named __proto__ must stay a member, not replace the prototype.
      Object.defineProperty(out, key, {
        value: encoded,
        enumerable: true,
        writable: true,
        configurable: true,
      });
    }
    return out;
  }
  // An object with a class of its own is not walked: it goes out as its JSON form.
  return JSON.parse(JSON.stringify(value) ?? "null") as JsonValue;
}

// ---------------------------------------------------------------------------------------------
// Decoding

/**
 * Decodes a parsed body. `undefined` (an empty body) and a body without a `json` member decode
 * to no value; a `null` body and any malformed `meta` throw `EnvelopeError`. The body is not
 * changed.
 */
export function decodeEnvelope(body: unknown): unknown {
  if (body === undefined) return undefined;
  if (body === null) throw invalid("the body is null");
  if (!isPlainRecord(body)) return undefined;
  const rawMeta = body.meta;
  let value: unknown = body.json;
  if (rawMeta === undefined) return value;
  if (!Array.isArray(rawMeta)) throw invalid("meta is not a list");
  if (rawMeta.length === 0) return value;
  value = structuredClone(value);
  for (const entry of rawMeta) value = applyEntry(value, entry);
  return value;
}

function applyEntry(root: unknown, entry: unknown): unknown {
  if (!Array.isArray(entry) || entry.length === 0) throw invalid("a meta entry is not a list");
  const [code, ...path] = entry as unknown[];
  if (typeof code !== "number" || !Number.isInteger(code)) {
    throw invalid(`meta type code ${JSON.stringify(code)} is not a whole number`);
  }
  for (const element of path) {
    const ok =
      typeof element === "string" || (typeof element === "number" && Number.isInteger(element));
    if (!ok) throw invalid(`meta path element ${JSON.stringify(element)} is not a name or index`);
  }
  const segments = path as MetaPathElement[];
  if (segments.length === 0) return revive(code, root);
  let parent: unknown = root;
  for (const segment of segments.slice(0, -1)) {
    if (!hasOwn(parent, segment)) throw nonExistentPath(segment);
    parent = (parent as Record<MetaPathElement, unknown>)[segment];
  }
  const last = segments[segments.length - 1] as MetaPathElement;
  if (!hasOwn(parent, last)) throw nonExistentPath(last);
  const container = parent as Record<MetaPathElement, unknown>;
  container[last] = revive(code, container[last]);
  return root;
}

function revive(code: number, raw: unknown): unknown {
  switch (code) {
    case MetaCode.bigint:
      if (typeof raw === "string" && /^-?\d+$/.test(raw)) return BigInt(raw);
      if (typeof raw === "number" && Number.isSafeInteger(raw)) return BigInt(raw);
      throw invalid(`${JSON.stringify(raw)} is not a big integer`);
    case MetaCode.date:
      if (raw === null) return new Date(Number.NaN);
      if (typeof raw === "string" || typeof raw === "number") return new Date(raw);
      throw invalid("a date-time is neither text nor null");
    case MetaCode.nan:
      return Number.NaN;
    case MetaCode.missing:
      return undefined;
    case MetaCode.url:
      if (typeof raw === "string" && URL.canParse(raw)) return new URL(raw);
      throw invalid(`${JSON.stringify(raw)} is not a URL`);
    case MetaCode.regexp: {
      const cut = typeof raw === "string" ? raw.lastIndexOf("/") : -1;
      if (typeof raw !== "string" || !raw.startsWith("/") || cut < 1) {
        throw invalid(`${JSON.stringify(raw)} is not a regular expression`);
      }
      try {
        return new RegExp(raw.slice(1, cut), raw.slice(cut + 1));
      } catch (cause) {
        throw invalid(`${JSON.stringify(raw)} is not a regular expression (${String(cause)})`);
      }
    }
    case MetaCode.set:
      if (!Array.isArray(raw)) throw invalid("a set is not written as a list");
      return new Set(raw);
    case MetaCode.map:
      if (!Array.isArray(raw) || !raw.every((pair) => Array.isArray(pair) && pair.length === 2)) {
        throw invalid("a map is not written as a list of pairs");
      }
      return new Map(raw as [unknown, unknown][]);
    default:
      throw invalid(`unknown meta type code ${code}`);
  }
}
