// Procedure keys: the identity of a procedure result in the query cache, and selector keys
// that pick entries for invalidation or reading.
//
// A key is `[path, { input?, type? }]`. Two keys name the same entry when their JSON forms with
// record members sorted by name are equal. A selector matches every key that contains it.

import { isPlainRecord } from "./envelope";
import type { ProcedurePath } from "./transport";

export type ProcedureKeyType = "query" | "infinite" | "mutation";

export interface ProcedureKeyRecord {
  input?: unknown;
  type?: ProcedureKeyType;
}

export type ProcedureKey = readonly [path: ProcedurePath, record: ProcedureKeyRecord];

/** The key of a cached read; `input` undefined (no input) leaves the member out. */
export function queryKey(path: ProcedurePath, input?: unknown): ProcedureKey {
  return input === undefined ? [path, { type: "query" }] : [path, { input, type: "query" }];
}

/**
 * The key of a paged read: the input built for the first page, whose page parameter is
 * missing and therefore absent from the key.
 */
export function infiniteKey(path: ProcedurePath, input: unknown, pageParam?: string): ProcedureKey {
  let firstPage = input;
  if (pageParam !== undefined && isPlainRecord(input) && pageParam in input) {
    const { [pageParam]: _dropped, ...rest } = input;
    firstPage = rest;
  }
  return firstPage === undefined
    ? [path, { type: "infinite" }]
    : [path, { input: firstPage, type: "infinite" }];
}

/** The key of an action: no input. */
export function mutationKey(path: ProcedurePath): ProcedureKey {
  return [path, { type: "mutation" }];
}

/**
 * A selector for a namespace (`["feed"]`), a procedure, or a procedure with an input:
 * `selectorKey(["catalog", "getWork"], { id })` selects the cached work whatever its type.
 */
export function selectorKey(path: ProcedurePath, input?: unknown): ProcedureKey {
  return input === undefined ? [path, {}] : [path, { input }];
}

/** JSON text with record members sorted by name: equal texts are the same key. */
export function hashKey(key: ProcedureKey | readonly unknown[]): string {
  return JSON.stringify(key, (_name, value: unknown) =>
    isPlainRecord(value)
      ? Object.fromEntries(
          Object.keys(value)
            .sort()
            .map((k) => [k, value[k]]),
        )
      : value,
  );
}

export function keysEqual(a: ProcedureKey, b: ProcedureKey): boolean {
  return hashKey(a) === hashKey(b);
}

// The JSON form of a value, so that matching agrees with key equality (missing members,
// dates as text, and so on).
function jsonForm(value: unknown): unknown {
  return value === undefined ? undefined : JSON.parse(JSON.stringify(value) ?? "null");
}

function containsDeep(entry: unknown, selector: unknown): boolean {
  if (entry === selector) return true;
  if (typeof entry !== typeof selector) return false;
  if (typeof selector !== "object" || selector === null || entry === null) return false;
  if (Array.isArray(selector) !== Array.isArray(entry)) return false;
  const target = entry as Record<string, unknown>;
  return Object.entries(selector).every(
    ([name, value]) => value === undefined || containsDeep(target[name], value),
  );
}

/**
 * Whether an entry's key contains the selector: the path compared segment by segment over
 * the selector's length, then each member the selector's record names compared deeply in
 * the same way.
 */
export function keyMatches(entry: ProcedureKey, selector: ProcedureKey): boolean {
  return containsDeep(jsonForm(entry), jsonForm(selector));
}
