// Restore time and write cost of the query cache's copy on the device, for a snapshot of about
// 5 MB made of many entries (work records, chapter documents, feed pages). Runs the interface's
// own persister: the snapshot is taken from a real query cache, written through the store
// fallback (local storage, value JSON-encoded) and restored into a fresh cache.
import { mkdirSync, writeFileSync } from "node:fs";
import { dirname } from "node:path";
import { it } from "vitest";
import {
  createSnapshotWriter,
  deviceStorage,
  PERSISTED_CACHE_KEY,
  persistQueryCache,
  restoreSnapshot,
  snapshotText,
  takeSnapshot,
} from "@/lib/query/persister";
import { createQueryClient } from "@/lib/query/policy";
import { sampleText } from "../lib/sample-text.mjs";

const RUNS = Number(process.env.BENCH_RUNS ?? 10);
const TARGET_BYTES = Number(process.env.BENCH_CACHE_BYTES ?? 5 * 1024 * 1024);
const OUT = process.env.BENCH_OUT ?? "";

// Deterministic content: the same snapshot on every run.
const { next, word, words, when } = sampleText(42);

function workSummary(id: number) {
  return {
    id: `w${id}`,
    title: words(3),
    authorName: words(2),
    coverUrl: `covers/w${id}.webp`,
    format: ["ebook", "audiobook", "both"][id % 3],
    authorIsVerifiedPublisher: id % 5 === 0,
    genre: word(),
  };
}

function work(id: number) {
  return {
    ...workSummary(id),
    description: words(120),
    updatedAt: when(),
    chapters: Array.from({ length: 12 }, (_, i) => ({
      id: `c${id}-${i}`,
      title: words(4),
      publishedAt: when(),
    })),
    myProgress: { chapterId: `c${id}-3`, progress: next() },
  };
}

function chapter(id: number) {
  return {
    id: `c${id}`,
    workId: `w${id}`,
    title: words(4),
    document: {
      type: "doc",
      content: Array.from({ length: 40 }, () => ({
        type: "paragraph",
        content: [{ type: "text", text: words(60) }],
      })),
    },
    resumePosition: next(),
    previousChapterId: `c${id - 1}`,
    nextChapterId: `c${id + 1}`,
  };
}

function feedPage(page: number) {
  return {
    items: Array.from({ length: 20 }, (_, i) => ({
      id: `p${page}-${i}`,
      author: { id: `u${i}`, name: words(2), username: word(), image: null },
      body: words(40),
      createdAt: when(),
      likeCount: Math.floor(next() * 500),
      work: i % 4 === 0 ? workSummary(page * 20 + i) : null,
    })),
    nextCursor: `cursor-${page + 1}`,
  };
}

/** Fills a query cache with entries until its snapshot text reaches the target size. */
function filledClient() {
  const client = createQueryClient();
  let n = 0;
  for (;;) {
    for (let k = 0; k < 50; k += 1, n += 1) {
      const kind = n % 10;
      if (kind < 5) client.setQueryData([["catalog", "getWork"], { input: { id: `w${n}` }, type: "query" }], work(n));
      else if (kind < 8)
        client.setQueryData([["catalog", "getChapter"], { input: { id: `c${n}` }, type: "query" }], chapter(n));
      else
        client.setQueryData([["feed", "forYou"], { input: { limit: 20, n }, type: "infinite" }], {
          pages: [feedPage(n), feedPage(n + 1)],
          pageParams: [undefined, `cursor-${n + 1}`],
        });
    }
    if (snapshotText(takeSnapshot(client, Date.now())).length >= TARGET_BYTES) return client;
  }
}

function stats(samples: number[]) {
  const sorted = [...samples].sort((a, b) => a - b);
  const median = sorted[Math.floor(sorted.length / 2)] ?? 0;
  return { median, min: sorted[0] ?? 0, max: sorted.at(-1) ?? 0 };
}
const ms = (v: number) => `${v.toFixed(1)} ms`;
const time = async (fn: () => unknown) => {
  const start = performance.now();
  await fn();
  return performance.now() - start;
};

it("measures restore time and write cost of a 5 MB snapshot", async () => {
  const client = filledClient();
  const entries = client.getQueryCache().getAll().length;
  const text = snapshotText(takeSnapshot(client, Date.now()));
  const bytes = new TextEncoder().encode(text).length;
  const storedBytes = new TextEncoder().encode(JSON.stringify(text)).length;

  const snapshotMs: number[] = [];
  const serializeMs: number[] = [];
  const writeMs: number[] = [];
  const restoreMs: number[] = [];
  for (let run = 0; run < RUNS; run += 1) {
    snapshotMs.push(await time(() => takeSnapshot(client, Date.now())));
    const snapshot = takeSnapshot(client, Date.now());
    serializeMs.push(await time(() => snapshotText(snapshot)));
    // The whole write as the writer does it: serialise, then store (JSON-encoded in local storage).
    // The whole snapshot, whatever the interface's size limit (which would leave entries out).
    const writer = createSnapshotWriter(deviceStorage, { interval: 0, budget: Number.POSITIVE_INFINITY });
    writeMs.push(
      await time(async () => {
        writer.request(snapshot);
        await writer.cancel();
      }),
    );
    // Restore into a fresh cache: read, parse, check, merge, and mark everything stale.
    const fresh = createQueryClient();
    restoreMs.push(
      await time(async () => {
        const outcome = await restoreSnapshot(fresh, deviceStorage, Date.now());
        if (outcome !== "restored") throw new Error(`restore gave ${outcome}`);
        await fresh.invalidateQueries();
      }),
    );
    if (fresh.getQueryCache().getAll().length !== entries) throw new Error("restore lost entries");
  }

  // A busy second: 50 changes to a cache of this size, saved through the throttled writer.
  window.localStorage.removeItem(PERSISTED_CACHE_KEY);
  let stores = 0;
  const counting = { ...deviceStorage, set: (k: string, v: string) => (stores++, deviceStorage.set(k, v)) };
  const busy = filledClient();
  const persistence = persistQueryCache(busy, { storage: counting });
  await persistence.restored;
  const burstStart = performance.now();
  for (let i = 0; i < 50; i += 1) {
    busy.setQueryData([["catalog", "getWork"], { input: { id: "w0" }, type: "query" }], { ...work(0), version: i });
    // Spread over 950 ms, whatever the timer's own lateness.
    const due = burstStart + (i + 1) * 19;
    await new Promise((resolve) => setTimeout(resolve, Math.max(0, due - performance.now())));
  }
  const burstMs = performance.now() - burstStart;
  await new Promise((resolve) => setTimeout(resolve, 1500));
  persistence.stop();

  const result = {
    entries,
    snapshotBytes: bytes,
    storedBytes,
    runs: RUNS,
    takeSnapshot: stats(snapshotMs),
    serialize: stats(serializeMs),
    write: stats(writeMs),
    restore: stats(restoreMs),
    burst: { changes: 50, wallMs: burstMs, stores },
  };
  const lines = [
    `entries in the cache           ${entries}`,
    `snapshot JSON text             ${(bytes / 1048576).toFixed(2)} MiB (${bytes} bytes)`,
    `stored value (JSON-encoded)    ${(storedBytes / 1048576).toFixed(2)} MiB`,
    `runs                           ${RUNS}`,
    `take snapshot (per change)     median ${ms(result.takeSnapshot.median)}, min ${ms(result.takeSnapshot.min)}, max ${ms(result.takeSnapshot.max)}`,
    `serialise                      median ${ms(result.serialize.median)}, min ${ms(result.serialize.min)}, max ${ms(result.serialize.max)}`,
    `write (serialise + store)      median ${ms(result.write.median)}, min ${ms(result.write.min)}, max ${ms(result.write.max)}`,
    `restore (read → stale)         median ${ms(result.restore.median)}, min ${ms(result.restore.min)}, max ${ms(result.restore.max)}`,
    `50 changes within 1 s          ${stores} store writes (changes spread over ${ms(burstMs)})`,
  ];
  console.log(`\nQuery cache on the device\n${lines.join("\n")}\n`);
  if (OUT) {
    mkdirSync(dirname(OUT), { recursive: true });
    writeFileSync(OUT, `${JSON.stringify(result, null, 2)}\n`);
  }
});
