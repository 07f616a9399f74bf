// The query cache on the device: restored once at start, before views fetch, and then saved
// after every change, at most once a second. The stored value is the JSON text of a snapshot
// record (`buster`, `timestamp`, `clientState`) under `query.cache` in the shell's store, or in
// local storage outside the shell.
import {
  type DehydratedState,
  dehydrate,
  hydrate,
  type Mutation,
  type Query,
  type QueryClient,
  type QueryKey,
} from "@tanstack/react-query";
import { storeDelete, storeGet, storeSet } from "@/lib/store";

export const PERSISTED_CACHE_KEY = "query.cache";
/** A snapshot older than this is deleted at start instead of restored. */
export const PERSISTED_CACHE_MAX_AGE_MS = 604_800_000;
/** At most one write per this interval. */
export const PERSIST_THROTTLE_MS = 1000;
/** The cache version text; a snapshot of another version is deleted at start. */
export const CACHE_VERSION = "";
/**
 * The most the stored snapshot text may take, in UTF-8 bytes (4 MiB): above it the entries with
 * the oldest data are left out when writing, so that a start never has to restore more.
 */
export const PERSISTED_CACHE_MAX_BYTES = 4 * 1024 * 1024;
/** The user-timing mark set when the restore at start is over. */
export const RESTORED_MARK = "vantoro:cache-restored";

export interface Snapshot {
  buster: string;
  timestamp: number;
  clientState: DehydratedState;
}

/** Where the snapshot text lives. */
export interface SnapshotStorage {
  get(key: string): Promise<unknown>;
  set(key: string, value: string): Promise<void>;
  delete(key: string): Promise<void>;
}

export const deviceStorage: SnapshotStorage = {
  get: (key) => storeGet(key),
  set: (key, value) => storeSet(key, value),
  delete: (key) => storeDelete(key),
};

/** Entries whose key starts with "auth" (the session) are never written. */
export function isAuthKey(key: QueryKey): boolean {
  const first = key[0];
  return first === "auth" || (Array.isArray(first) && first[0] === "auth");
}

/**
 * Every read that holds data, never the session: a read whose last refetch failed keeps the
 * data it had (saved as stale); a read that never had data is not written.
 */
export function shouldPersistQuery(query: Query): boolean {
  if (isAuthKey(query.queryKey)) return false;
  return query.state.status === "success" || query.state.data !== undefined;
}

type SavedQuery = DehydratedState["queries"][number];

/**
 * A read whose last refetch failed is saved as the data it still holds, marked stale: restored,
 * it shows that data and is fetched again, instead of coming back as a failure.
 */
function asSavedData(entry: SavedQuery): SavedQuery {
  if (entry.state.status !== "error") return entry;
  return {
    ...entry,
    state: {
      ...entry.state,
      status: "success",
      fetchStatus: "idle",
      error: null,
      fetchFailureCount: 0,
      fetchFailureReason: null,
      isInvalidated: true,
    },
  };
}

/** Only actions waiting for the network. */
export function shouldPersistMutation(mutation: Mutation): boolean {
  return mutation.state.isPaused;
}

export function takeSnapshot(client: QueryClient, now: number): Snapshot {
  const { queries, mutations } = dehydrate(client, {
    shouldDehydrateQuery: shouldPersistQuery,
    shouldDehydrateMutation: shouldPersistMutation,
  });
  return {
    buster: CACHE_VERSION,
    timestamp: now,
    clientState: { queries: queries.map(asSavedData), mutations },
  };
}

// Plain JSON. Instants and URLs write themselves as text; the value kinds JSON has no form for
// are written in the nearest plain form instead of failing the whole snapshot.
function plainJson(_name: string, value: unknown): unknown {
  if (typeof value === "bigint") return value.toString();
  if (value instanceof Set) return Array.from(value);
  if (value instanceof Map) return Array.from(value.entries());
  if (value instanceof RegExp) return value.toString();
  return value;
}

export function snapshotText(snapshot: Snapshot): string {
  return JSON.stringify(snapshot, plainJson);
}

/** The UTF-8 length of `text`, counted without encoding it. */
export function utf8Length(text: string): number {
  let bytes = text.length;
  for (let i = 0; i < text.length; i += 1) {
    const code = text.charCodeAt(i);
    if (code < 0x80) continue;
    if (code < 0x800) bytes += 1;
    else if (code >= 0xd800 && code <= 0xdbff && i + 1 < text.length) {
      // A surrogate pair: two units, four bytes.
      i += 1;
      bytes += 2;
    } else bytes += 2;
  }
  return bytes;
}

export interface FittedSnapshot {
  /** The text to store. */
  text: string;
  /** How many saved entries were left out to fit. */
  dropped: number;
}

/**
 * The snapshot's text within `budget` UTF-8 bytes: when it is larger, the saved entries with the
 * oldest data (`dataUpdatedAt`) are left out until it fits. Waiting actions are always kept.
 */
export function fitSnapshot(
  snapshot: Snapshot,
  budget: number = PERSISTED_CACHE_MAX_BYTES,
): FittedSnapshot {
  const text = snapshotText(snapshot);
  // At most three bytes per UTF-16 unit: most snapshots need no counting at all.
  if (text.length * 3 <= budget) return { text, dropped: 0 };
  let total = utf8Length(text);
  if (total <= budget) return { text, dropped: 0 };
  const { queries } = snapshot.clientState;
  // Each entry's share of the text: its own JSON and the comma after it.
  const sizes = queries.map((entry) => utf8Length(JSON.stringify(entry, plainJson) ?? "") + 1);
  const updatedAt = (index: number) => queries[index]?.state.dataUpdatedAt ?? 0;
  const oldestFirst = queries.map((_, index) => index).sort((a, b) => updatedAt(a) - updatedAt(b));
  const dropped = new Set<number>();
  for (const index of oldestFirst) {
    if (total <= budget) break;
    dropped.add(index);
    total -= sizes[index] ?? 0;
  }
  const kept = queries.filter((_, index) => !dropped.has(index));
  return {
    text: snapshotText({ ...snapshot, clientState: { ...snapshot.clientState, queries: kept } }),
    dropped: dropped.size,
  };
}

export class UnreadableSnapshotError extends Error {
  override name = "UnreadableSnapshotError";
}

const isRecord = (value: unknown): value is Record<string, unknown> =>
  typeof value === "object" && value !== null && !Array.isArray(value);

/**
 * Reads the stored value: null when there is none; throws `UnreadableSnapshotError` for a value
 * that is not the JSON text of a snapshot record.
 */
export function readSnapshot(stored: unknown): Partial<Snapshot> | null {
  if (stored === null || stored === undefined) return null;
  if (typeof stored !== "string") throw new UnreadableSnapshotError("not text");
  let value: unknown;
  try {
    value = JSON.parse(stored);
  } catch (cause) {
    throw new UnreadableSnapshotError("not JSON", { cause });
  }
  if (!isRecord(value)) throw new UnreadableSnapshotError("not a record");
  const state = value.clientState;
  if (state !== undefined) {
    if (!isRecord(state)) throw new UnreadableSnapshotError("clientState is not a record");
    const { queries = [], mutations = [] } = state;
    if (!Array.isArray(queries) || !Array.isArray(mutations)) {
      throw new UnreadableSnapshotError("clientState lists are not arrays");
    }
    for (const entry of queries) {
      if (
        !isRecord(entry) ||
        !Array.isArray(entry.queryKey) ||
        typeof entry.queryHash !== "string" ||
        !isRecord(entry.state)
      ) {
        throw new UnreadableSnapshotError("malformed saved entry");
      }
    }
    for (const entry of mutations) {
      if (!isRecord(entry) || !isRecord(entry.state)) {
        throw new UnreadableSnapshotError("malformed saved action");
      }
    }
  }
  return value as Partial<Snapshot>;
}

export interface SnapshotWriter {
  /** Asks for `snapshot` to be written; a later request replaces a waiting one. */
  request(snapshot: Snapshot): void;
  /** Drops the waiting snapshot and waits for a running write to finish. */
  cancel(): Promise<void>;
}

/**
 * Serialised, throttled writes: one at a time; a request made while a write runs or within
 * `interval` after the last one finished waits, and only the newest waiting snapshot is then
 * written. A snapshot without entries or actions deletes the stored value instead; one larger
 * than `budget` bytes leaves out its oldest entries. Failed writes are dropped.
 */
export function createSnapshotWriter(
  storage: SnapshotStorage,
  options: { interval?: number; now?: () => number; budget?: number } = {},
): SnapshotWriter {
  const interval = options.interval ?? PERSIST_THROTTLE_MS;
  const budget = options.budget ?? PERSISTED_CACHE_MAX_BYTES;
  const now = options.now ?? Date.now;
  let waiting: Snapshot | null = null;
  let running: Promise<void> | null = null;
  let timer: ReturnType<typeof setTimeout> | null = null;
  let readyAt = 0;

  function write(snapshot: Snapshot): Promise<void> {
    const { queries, mutations } = snapshot.clientState;
    if (queries.length === 0 && mutations.length === 0) {
      return storage.delete(PERSISTED_CACHE_KEY);
    }
    return storage.set(PERSISTED_CACHE_KEY, fitSnapshot(snapshot, budget).text);
  }

  function pump(): void {
    if (running || timer || !waiting) return;
    const wait = readyAt - now();
    if (wait > 0) {
      timer = setTimeout(() => {
        timer = null;
        pump();
      }, wait);
      return;
    }
    const snapshot = waiting;
    waiting = null;
    const current = (async () => {
      try {
        await write(snapshot);
      } catch {
        // Dropped: the next change writes a newer snapshot anyway.
      }
    })().then(() => {
      running = null;
      readyAt = now() + interval;
      pump();
    });
    running = current;
  }

  return {
    request(snapshot) {
      waiting = snapshot;
      pump();
    },
    async cancel() {
      waiting = null;
      if (timer) {
        clearTimeout(timer);
        timer = null;
      }
      await running;
    },
  };
}

export type RestoreOutcome = "none" | "restored" | "discarded" | "unreadable";

/**
 * Restores the stored snapshot into `client`: none stored; restored (merged: a saved entry
 * replaces an existing one only when its data is newer); discarded (no timestamp, older than
 * seven days or of another version: deleted); unreadable (deleted).
 */
export async function restoreSnapshot(
  client: QueryClient,
  storage: SnapshotStorage,
  now: number,
): Promise<RestoreOutcome> {
  const discard = async (outcome: RestoreOutcome) => {
    try {
      await storage.delete(PERSISTED_CACHE_KEY);
    } catch {
      // Nothing more to do: the value is not used either way.
    }
    return outcome;
  };
  let snapshot: Partial<Snapshot> | null;
  try {
    snapshot = readSnapshot(await storage.get(PERSISTED_CACHE_KEY));
  } catch {
    return discard("unreadable");
  }
  if (!snapshot) return "none";
  const { timestamp, buster, clientState } = snapshot;
  if (
    typeof timestamp !== "number" ||
    !Number.isFinite(timestamp) ||
    timestamp === 0 ||
    now - timestamp > PERSISTED_CACHE_MAX_AGE_MS ||
    buster !== CACHE_VERSION
  ) {
    return discard("discarded");
  }
  try {
    if (clientState) hydrate(client, clientState);
  } catch {
    return discard("unreadable");
  }
  return "restored";
}

export interface CachePersistence {
  /** Settles when the restore is over (whatever its outcome) and saving has started. */
  readonly restored: Promise<RestoreOutcome>;
  /** True until the restore is over; views do not fetch meanwhile. */
  isRestoring(): boolean;
  /** Told when the restore is over. */
  subscribe(listener: () => void): () => void;
  /** Drops waiting writes, waits for a running one, and deletes the stored snapshot. */
  clear(): Promise<void>;
  /** Stops saving. */
  stop(): void;
}

export interface PersistenceOptions {
  storage?: SnapshotStorage;
  now?: () => number;
  interval?: number;
  /** The stored snapshot's size limit in bytes (`PERSISTED_CACHE_MAX_BYTES` by default). */
  budget?: number;
}

const started = new WeakMap<QueryClient, CachePersistence>();

/**
 * Restores and then keeps saving `client`'s cache. Started once per client; later calls
 * return the same persistence.
 */
export function persistQueryCache(
  client: QueryClient,
  options: PersistenceOptions = {},
): CachePersistence {
  const existing = started.get(client);
  if (existing) return existing;

  const storage = options.storage ?? deviceStorage;
  const now = options.now ?? Date.now;
  const writer = createSnapshotWriter(storage, {
    interval: options.interval,
    now,
    budget: options.budget,
  });
  const listeners = new Set<() => void>();
  let restoring = true;
  let stopped = false;
  let unsubscribe: (() => void) | null = null;

  const save = () => writer.request(takeSnapshot(client, now()));
  const onChange = (event: { type: string }) => {
    if (event.type === "added" || event.type === "removed" || event.type === "updated") save();
  };

  const restored = restoreSnapshot(client, storage, now()).then((outcome) => {
    // Whatever is shown refreshes from the service; an unreadable snapshot restored nothing.
    if (outcome !== "unreadable") void client.invalidateQueries();
    restoring = false;
    // When the first screen could draw from the device: a user-timing mark for measurements.
    globalThis.performance?.mark?.(RESTORED_MARK, { detail: outcome });
    if (!stopped) {
      const offQueries = client.getQueryCache().subscribe(onChange);
      const offMutations = client.getMutationCache().subscribe(onChange);
      unsubscribe = () => {
        offQueries();
        offMutations();
      };
    }
    for (const listener of Array.from(listeners)) listener();
    // Actions that were waiting when the interface closed are sent now, or as soon as the
    // network is back (each exactly once: a resumed action is no longer waiting).
    if (outcome === "restored") void client.resumePausedMutations();
    return outcome;
  });

  const persistence: CachePersistence = {
    restored,
    isRestoring: () => restoring,
    subscribe(listener) {
      listeners.add(listener);
      return () => {
        listeners.delete(listener);
      };
    },
    async clear() {
      await writer.cancel();
      await storage.delete(PERSISTED_CACHE_KEY);
    },
    stop() {
      stopped = true;
      unsubscribe?.();
      unsubscribe = null;
    },
  };
  started.set(client, persistence);
  return persistence;
}

/**
 * Deletes `client`'s copy on the device: through its running persistence (so that no waiting
 * write brings it back), or directly when none was started.
 */
export function clearPersistedSnapshot(
  client: QueryClient,
  storage: SnapshotStorage = deviceStorage,
): Promise<void> {
  const persistence = started.get(client);
  return persistence ? persistence.clear() : storage.delete(PERSISTED_CACHE_KEY);
}
