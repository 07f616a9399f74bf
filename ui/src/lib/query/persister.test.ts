import { QueryClient, QueryObserver } from "@tanstack/react-query";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { formatRelativeTime } from "@/lib/format";
import { Instant, toInstant } from "@/lib/instant";
import { rpc } from "@/lib/rpc-client";
import {
  clearPersistedSnapshot,
  fitSnapshot,
  PERSISTED_CACHE_KEY,
  persistQueryCache,
  type Snapshot,
  type SnapshotStorage,
  takeSnapshot,
  utf8Length,
} from "./persister";
import { createQueryClient } from "./policy";

const DAY = 86_400_000;
const NOW = Date.parse("2025-03-01T10:00:00Z");

/** The store as a map of stored values, with every write and delete recorded. */
function memoryStorage(initial?: unknown) {
  const values = new Map<string, unknown>();
  if (initial !== undefined) values.set(PERSISTED_CACHE_KEY, initial);
  const log: Array<{ op: "set" | "delete"; value?: Snapshot }> = [];
  const storage: SnapshotStorage & { failNextWrite: boolean } = {
    failNextWrite: false,
    get: async (key) => values.get(key) ?? null,
    set: async (key, value) => {
      if (storage.failNextWrite) {
        storage.failNextWrite = false;
        throw new Error("disk full");
      }
      log.push({ op: "set", value: JSON.parse(value) as Snapshot });
      values.set(key, value);
    },
    delete: async (key) => {
      log.push({ op: "delete" });
      values.delete(key);
    },
  };
  return {
    storage,
    log,
    writes: () => log.filter((entry) => entry.op === "set").map((entry) => entry.value as Snapshot),
    stored: () => {
      const text = values.get(PERSISTED_CACHE_KEY);
      return typeof text === "string" ? (JSON.parse(text) as Snapshot) : (text ?? null);
    },
  };
}

const workKey = rpc.catalog.getWork.key({ id: "w1" });

/** A snapshot as an earlier run wrote it: the work w1, fetched `age` ms before it was saved. */
function savedSnapshot(savedAt: number, extra: Partial<Snapshot> = {}): string {
  const source = new QueryClient();
  source.setQueryData(workKey, { id: "w1", title: "The Salt Road" }, { updatedAt: savedAt });
  const snapshot = {
    buster: "",
    timestamp: savedAt,
    clientState: {
      queries: source
        .getQueryCache()
        .getAll()
        .map((q) => ({
          queryKey: q.queryKey,
          queryHash: q.queryHash,
          state: q.state,
          dehydratedAt: savedAt,
        })),
      mutations: [],
    },
    ...extra,
  };
  return JSON.stringify(snapshot);
}

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(NOW);
});
afterEach(() => {
  vi.useRealTimers();
});

describe("restore at start", () => {
  it("restores a snapshot six days old, then refreshes it from the service", async () => {
    const device = memoryStorage(savedSnapshot(NOW - 6 * DAY));
    const client = createQueryClient();
    expect(await persistQueryCache(client, { storage: device.storage }).restored).toBe("restored");
    expect(client.getQueryData(workKey)).toEqual({ id: "w1", title: "The Salt Road" });

    // A view showing the work draws the restored copy at once and reads it again.
    const fn = vi.fn().mockResolvedValue({ id: "w1", title: "The Salt Road (2nd ed.)" });
    const observer = new QueryObserver(client, { queryKey: workKey, queryFn: fn });
    expect(observer.getCurrentResult().data).toEqual({ id: "w1", title: "The Salt Road" });
    const stop = observer.subscribe(() => {});
    await vi.advanceTimersByTimeAsync(0);
    expect(fn).toHaveBeenCalledTimes(1);
    expect(observer.getCurrentResult().data).toEqual({
      id: "w1",
      title: "The Salt Road (2nd ed.)",
    });
    stop();
  });

  it.each([
    ["seven days and one millisecond old", savedSnapshot(NOW - 7 * DAY - 1), "discarded"],
    ["without a timestamp", savedSnapshot(NOW, { timestamp: undefined }), "discarded"],
    ["of another cache version", savedSnapshot(NOW, { buster: "2" }), "discarded"],
    ["not JSON", '{"buster":"","timestamp":', "unreadable"],
    ["not text", { buster: "" }, "unreadable"],
    [
      "with malformed entries",
      JSON.stringify({ buster: "", timestamp: NOW, clientState: { queries: [{}] } }),
      "unreadable",
    ],
  ])("deletes a snapshot %s and restores nothing", async (_name, stored, outcome) => {
    const device = memoryStorage(stored);
    const client = createQueryClient();
    expect(await persistQueryCache(client, { storage: device.storage }).restored).toBe(outcome);
    expect(client.getQueryCache().getAll()).toEqual([]);
    expect(device.log).toEqual([{ op: "delete" }]);
  });

  it("keeps what is already cached when the saved copy is older, and takes a newer one", async () => {
    const device = memoryStorage(savedSnapshot(NOW - DAY));
    const newer = createQueryClient();
    newer.setQueryData(workKey, { id: "w1", title: "current" }, { updatedAt: NOW - 1000 });
    await persistQueryCache(newer, { storage: device.storage }).restored;
    expect(newer.getQueryData(workKey)).toEqual({ id: "w1", title: "current" });

    const older = createQueryClient();
    older.setQueryData(workKey, { id: "w1", title: "old" }, { updatedAt: NOW - 2 * DAY });
    await persistQueryCache(older, { storage: memoryStorage(savedSnapshot(NOW - DAY)).storage })
      .restored;
    expect(older.getQueryData(workKey)).toEqual({ id: "w1", title: "The Salt Road" });
  });

  it("marks every entry stale after the restore, but not after an unreadable snapshot", async () => {
    for (const [stored, invalidated] of [
      [null, true],
      ["not json", false],
    ] as const) {
      const client = createQueryClient();
      client.setQueryData(["library", "x"], 1);
      await persistQueryCache(client, { storage: memoryStorage(stored ?? undefined).storage })
        .restored;
      expect(client.getQueryState(["library", "x"])?.isInvalidated).toBe(invalidated);
    }
  });

  it("brings back a waiting action of no registered kind, which fails without being sent", async () => {
    const source = createQueryClient();
    const device = memoryStorage();
    persistQueryCache(source, { storage: device.storage });
    await vi.advanceTimersByTimeAsync(0);
    source.getMutationCache().build(
      source,
      { mutationKey: rpc.library.setStatus.mutationKey(), mutationFn: vi.fn() },
      {
        context: undefined,
        data: undefined,
        error: null,
        failureCount: 0,
        failureReason: null,
        isPaused: true,
        status: "pending",
        variables: { workId: "w1", status: "finished" },
        submittedAt: NOW,
      },
    );
    await vi.advanceTimersByTimeAsync(2_000);

    const client = createQueryClient();
    await persistQueryCache(client, {
      storage: memoryStorage(JSON.stringify(device.stored())).storage,
    }).restored;
    // Resumed at once (the network is up), it fails without a body to send: nothing reaches the
    // service. Registered actions send themselves (see actions.test.ts).
    const [restored] = client.getMutationCache().getAll();
    await vi.advanceTimersByTimeAsync(0);
    expect(restored?.state).toMatchObject({
      status: "error",
      isPaused: false,
      variables: { workId: "w1", status: "finished" },
    });
  });
});

describe("saving", () => {
  async function started() {
    const device = memoryStorage();
    const client = createQueryClient();
    await persistQueryCache(client, { storage: device.storage }).restored;
    return { device, client };
  }

  describe("which reads are written", () => {
    const fail = () => Promise.reject(new Error("service down"));

    /** Fetches `key` once successfully (when `hadData`) and then once more with `second`. */
    async function read(
      client: QueryClient,
      key: readonly unknown[],
      hadData: boolean,
      second: () => Promise<unknown>,
    ) {
      if (hadData) await client.fetchQuery({ queryKey: key, queryFn: async () => ({ seen: key }) });
      await client
        .fetchQuery({ queryKey: key, queryFn: second, retry: false, staleTime: 0 })
        .catch(() => {});
    }

    it.each([
      ["a successful read", workKey, true, async () => ({ seen: "fresh" }), { seen: "fresh" }],
      ["a read whose refetch failed keeps the data it had", workKey, true, fail, { seen: workKey }],
      ["a read that failed without ever having data", ["failed"], false, fail, null],
      ["the session", ["auth", "session"], true, async () => ({ user: "u1" }), null],
      ["the session after a failed refetch", ["auth", "session"], true, fail, null],
      [
        "a key under an auth procedure",
        [["auth", "whatever"], { type: "query" }],
        true,
        fail,
        null,
      ],
    ])("%s", async (_name, key, hadData, second, written) => {
      const { device, client } = await started();
      await read(client, key, hadData, second);
      await vi.advanceTimersByTimeAsync(5_000);
      const saved = (device.stored() as Snapshot | null)?.clientState.queries ?? [];
      const entry = saved.find((q) => JSON.stringify(q.queryKey) === JSON.stringify(key));
      expect(entry?.state.data ?? null).toEqual(written);
      // No write ever held what must not be written.
      if (written === null) {
        for (const write of device.writes()) {
          expect(write.clientState.queries.map((q) => JSON.stringify(q.queryKey))).not.toContain(
            JSON.stringify(key),
          );
        }
      }
    });

    it("never writes a read that is still pending", async () => {
      const { device, client } = await started();
      client.setQueryData(workKey, { id: "w1" });
      void client
        .fetchQuery({ queryKey: ["pending"], queryFn: () => new Promise(() => {}) })
        .catch(() => {});
      await vi.advanceTimersByTimeAsync(5_000);
      const saved = device.stored() as Snapshot;
      expect(saved.buster).toBe("");
      expect(saved.clientState.queries.map((q) => q.queryKey)).toEqual([workKey]);
      expect(saved.clientState.queries[0]?.queryHash).toBe(
        '[["catalog","getWork"],{"input":{"id":"w1"},"type":"query"}]',
      );
    });

    it("brings back data whose last refetch failed as stale data, fetched again when shown", async () => {
      const { device, client } = await started();
      await read(client, workKey, true, fail);
      expect(client.getQueryState(workKey)?.status).toBe("error");
      await vi.advanceTimersByTimeAsync(5_000);

      const next = createQueryClient();
      await persistQueryCache(next, {
        storage: memoryStorage(JSON.stringify(device.stored())).storage,
      }).restored;
      expect(next.getQueryState(workKey)).toMatchObject({
        status: "success",
        data: { seen: workKey },
        error: null,
        isInvalidated: true,
      });
      const fn = vi.fn().mockResolvedValue({ seen: "again" });
      const observer = new QueryObserver(next, { queryKey: workKey, queryFn: fn });
      const stop = observer.subscribe(() => {});
      await vi.advanceTimersByTimeAsync(0);
      expect(fn).toHaveBeenCalledTimes(1);
      expect(observer.getCurrentResult().data).toEqual({ seen: "again" });
      stop();
    });
  });

  it("turns 50 changes within one second into at most two writes, the last with the final state", async () => {
    const { device, client } = await started();
    for (let i = 1; i <= 50; i += 1) {
      client.setQueryData(workKey, { id: "w1", version: i });
      await vi.advanceTimersByTimeAsync(19);
    }
    await vi.advanceTimersByTimeAsync(2_000);
    // Every store operation counts, deletes included.
    expect(device.log.length).toBeLessThanOrEqual(2);
    const writes = device.writes();
    expect(writes.at(-1)?.clientState.queries[0]?.state.data).toEqual({ id: "w1", version: 50 });
  });

  it("waits a second after a write finished before the next one", async () => {
    const { device, client } = await started();
    client.setQueryData(workKey, 1);
    await vi.advanceTimersByTimeAsync(5_000);
    const before = device.writes().length;
    client.setQueryData(workKey, 2);
    await vi.advanceTimersByTimeAsync(0);
    expect(device.writes()).toHaveLength(before + 1);
    client.setQueryData(workKey, 3);
    await vi.advanceTimersByTimeAsync(999);
    expect(device.writes()).toHaveLength(before + 1);
    await vi.advanceTimersByTimeAsync(1);
    expect(device.writes()).toHaveLength(before + 2);
    expect(device.stored()).toMatchObject({ clientState: { queries: [{ state: { data: 3 } }] } });
  });

  it("drops a failed write without retrying it", async () => {
    const { device, client } = await started();
    device.storage.failNextWrite = true;
    client.setQueryData(workKey, 1);
    await vi.advanceTimersByTimeAsync(10_000);
    expect(device.writes()).toEqual([]);
    client.setQueryData(workKey, 2);
    await vi.advanceTimersByTimeAsync(10_000);
    expect(device.writes().map((w) => w.clientState.queries[0]?.state.data)).toEqual([2]);
  });

  it("deletes the stored copy when nothing is left to save", async () => {
    const { device, client } = await started();
    client.setQueryData(workKey, 1);
    await vi.advanceTimersByTimeAsync(2_000);
    client.removeQueries();
    await vi.advanceTimersByTimeAsync(2_000);
    expect(device.stored()).toBeNull();
  });

  it("saves nothing before the restore is over", async () => {
    let release: (value: unknown) => void = () => {};
    const device = memoryStorage();
    const client = createQueryClient();
    const slow = { ...device.storage, get: () => new Promise((resolve) => (release = resolve)) };
    const persistence = persistQueryCache(client, { storage: slow });
    client.setQueryData(workKey, 1);
    await vi.advanceTimersByTimeAsync(5_000);
    expect(persistence.isRestoring()).toBe(true);
    expect(device.log).toEqual([]);
    release(null);
    await persistence.restored;
    client.setQueryData(workKey, 2);
    await vi.advanceTimersByTimeAsync(0);
    expect(device.writes()).toHaveLength(1);
  });

  it("leaves nothing on the device after clearing, even with a write waiting", async () => {
    const { device, client } = await started();
    client.setQueryData(workKey, 1);
    await vi.advanceTimersByTimeAsync(5_000);
    client.setQueryData(workKey, 2);
    client.setQueryData(workKey, 3);
    client.clear();
    await clearPersistedSnapshot(client, device.storage);
    await vi.advanceTimersByTimeAsync(5_000);
    expect(device.stored()).toBeNull();
    const written = device.writes().map((w) => w.clientState.queries[0]?.state.data);
    expect(written).not.toContain(3);
  });
});

describe("size limit", () => {
  const bytes = (text: string) => new TextEncoder().encode(text).length;
  // Arabic text: two bytes per letter in UTF-8, so counting letters would keep too much.
  const page = (n: number) => ({ n, body: "كتاب ".repeat(40) });
  const bookKey = (n: number) => rpc.catalog.getWork.key({ id: `w${n}` });

  /** Five entries read one minute apart (w1 oldest) and one action waiting for the network. */
  function filled() {
    const client = createQueryClient();
    for (const n of [3, 1, 5, 2, 4]) {
      client.setQueryData(bookKey(n), page(n), { updatedAt: NOW - (10 - n) * 60_000 });
    }
    client.getMutationCache().build(
      client,
      { mutationKey: rpc.library.setStatus.mutationKey(), mutationFn: vi.fn() },
      {
        context: undefined,
        data: undefined,
        error: null,
        failureCount: 0,
        failureReason: null,
        isPaused: true,
        status: "pending",
        variables: { workId: "w1", status: "finished" },
        submittedAt: NOW - 20 * 60_000,
      },
    );
    return client;
  }
  const keptIds = (text: string) =>
    (JSON.parse(text) as Snapshot).clientState.queries.map(
      (q) => (q.state.data as { n: number }).n,
    );

  it("writes a snapshot within the limit as it is", () => {
    const snapshot = takeSnapshot(filled(), NOW);
    const whole = fitSnapshot(snapshot, 1 << 20);
    expect(whole.dropped).toBe(0);
    expect(keptIds(whole.text).sort()).toEqual([1, 2, 3, 4, 5]);
  });

  it("leaves out the entries with the oldest data until the text fits, keeping waiting actions", () => {
    const snapshot = takeSnapshot(filled(), NOW);
    const whole = bytes(fitSnapshot(snapshot, 1 << 20).text);
    const entry = bytes(JSON.stringify(snapshot.clientState.queries[0]));
    // Room for three entries and a half.
    const budget = whole - 1.5 * entry;
    const fitted = fitSnapshot(snapshot, budget);
    expect(fitted.dropped).toBe(2);
    expect(bytes(fitted.text)).toBeLessThanOrEqual(budget);
    expect(keptIds(fitted.text).sort()).toEqual([3, 4, 5]);
    expect((JSON.parse(fitted.text) as Snapshot).clientState.mutations).toHaveLength(1);

    // Too small for any entry: the waiting action is still written.
    const none = JSON.parse(fitSnapshot(snapshot, 10).text) as Snapshot;
    expect(none.clientState.queries).toEqual([]);
    expect(none.clientState.mutations[0]?.state.variables).toMatchObject({ workId: "w1" });
  });

  it("trims when writing, so the stored copy never exceeds the limit", async () => {
    const device = memoryStorage();
    const client = filled();
    const snapshot = takeSnapshot(client, NOW);
    const budget = bytes(fitSnapshot(snapshot, 1 << 20).text) - 10;
    await persistQueryCache(client, { storage: device.storage, budget }).restored;
    client.setQueryData(bookKey(6), page(6));
    await vi.advanceTimersByTimeAsync(2_000);
    const stored = JSON.stringify(device.stored());
    expect(bytes(stored)).toBeLessThanOrEqual(budget);
    // The newest read stays; the two oldest made room for it.
    expect(keptIds(stored).sort()).toEqual([3, 4, 5, 6]);
  });

  it.each([
    ["plain", "reading"],
    ["Arabic", "قراءة"],
    ["Yoruba with tone marks", "kíkà ìwé"],
    ["a face outside the basic plane", "📚 ok"],
    ["Chinese", "读书"],
  ])("counts UTF-8 bytes of %s text", (_name, text) => {
    expect(utf8Length(text)).toBe(bytes(text));
  });
});

describe("instants", () => {
  it("restores a saved instant as ISO text that is still the same moment", async () => {
    const moment = Instant.fromEpochMs(NOW - 3 * 3_600_000) as Instant;
    const source = createQueryClient();
    const device = memoryStorage();
    await persistQueryCache(source, { storage: device.storage }).restored;
    source.setQueryData(workKey, { updatedAt: moment, publishedAt: moment.toDate() });
    await vi.advanceTimersByTimeAsync(2_000);

    const client = createQueryClient();
    await persistQueryCache(client, {
      storage: memoryStorage(JSON.stringify(device.stored())).storage,
    }).restored;
    const data = client.getQueryData<{ updatedAt: unknown; publishedAt: unknown }>(workKey);
    expect(data?.updatedAt).toBe(moment.toISOString());
    for (const value of [data?.updatedAt, data?.publishedAt]) {
      expect(toInstant(value)?.equals(moment)).toBe(true);
      expect(formatRelativeTime(value as string, "en", NOW)).toBe("3h");
    }
  });

  it("writes values plain JSON has no form for instead of failing the snapshot", async () => {
    const { device, client } = await (async () => {
      const d = memoryStorage();
      const c = createQueryClient();
      await persistQueryCache(c, { storage: d.storage }).restored;
      return { device: d, client: c };
    })();
    client.setQueryData(workKey, { big: 12345678901234567890n, tags: new Set(["a"]) });
    await vi.advanceTimersByTimeAsync(2_000);
    expect(device.writes()[0]?.clientState.queries[0]?.state.data).toEqual({
      big: "12345678901234567890",
      tags: ["a"],
    });
  });
});
