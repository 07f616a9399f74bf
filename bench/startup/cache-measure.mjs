// Start-up with a large query cache on the device: cold starts of the desktop shell with no
// stored cache, with a 20 MiB one stored whole (as before the size limit), and with the same
// cache as the interface writes it (its oldest entries left out to fit the limit).
// Measured per start, against the exec time the launcher script records:
//   - first contentful paint (Paint Timing, made absolute with performance.timeOrigin);
//   - cache restored: the interface's `vantoro:cache-restored` mark, the moment the first screen
//     can draw from the device and start its reads.
// Usage: node cache-measure.mjs (options as environment variables, set by cache.sh)
import { copyFileSync, mkdirSync, mkdtempSync, readFileSync, statSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { sleep, waitForExit, waitForLine, writeLauncher } from "../../tests/desktop/lib/launch.mjs";
import { Session } from "../../tests/desktop/lib/webdriver.mjs";
import { sampleText } from "../lib/sample-text.mjs";

/** @param {string} name */
function env(name) {
  const value = process.env[name];
  if (!value) throw new Error(`${name} is not set: run bench/startup/cache.sh`);
  return value;
}

const runs = Number(process.env.BENCH_RUNS ?? "5");
const targetBytes = Number(process.env.BENCH_CACHE_BYTES ?? 20 * 1024 * 1024);
const work = env("BENCH_WORK_DIR");
const IDENTIFIER = "app.vantoro.desktop";
const RESTORED_MARK = "vantoro:cache-restored";

// ── The stored cache ──────────────────────────────────────────────────────────────────────
// Deterministic generated reads in the form the interface saves them: work records, chapter
// documents and two-page feed lists, read over the last days (so that trimming has an order).

const { next, word, words, when: instant } = sampleText(42);
const when = () => instant().toISOString();

const work_ = (/** @type {number} */ id) => ({
  id: `w${id}`,
  title: words(3),
  authorName: words(2),
  coverUrl: `covers/w${id}.webp`,
  description: words(120),
  updatedAt: when(),
  chapters: Array.from({ length: 12 }, (_, i) => ({ id: `c${id}-${i}`, title: words(4), publishedAt: when() })),
});
const chapter = (/** @type {number} */ id) => ({
  id: `c${id}`,
  workId: `w${id}`,
  title: words(4),
  document: {
    type: "doc",
    content: Array.from({ length: 40 }, () => ({ type: "paragraph", content: [{ type: "text", text: words(60) }] })),
  },
});
const feedPage = (/** @type {number} */ page) => ({
  items: Array.from({ length: 20 }, (_, i) => ({
    id: `p${page}-${i}`,
    author: { id: `u${i}`, name: words(2), username: word() },
    body: words(40),
    createdAt: when(),
  })),
  nextCursor: `cursor-${page + 1}`,
});

/**
 * Sorted-member JSON of a key, as the cache hashes it.
 * @param {unknown} key
 */
function hashOf(key) {
  return JSON.stringify(key, (_name, value) =>
    value && typeof value === "object" && !Array.isArray(value)
      ? Object.fromEntries(Object.keys(value).sort().map((k) => [k, value[k]]))
      : value,
  );
}

/**
 * @param {number} n
 * @param {number} now
 */
function savedEntry(n, now) {
  const kind = n % 10;
  /** @type {unknown[]} */
  let queryKey;
  /** @type {unknown} */
  let data;
  let infinite = false;
  if (kind < 5) {
    queryKey = [["catalog", "getWork"], { input: { id: `w${n}` }, type: "query" }];
    data = work_(n);
  } else if (kind < 8) {
    queryKey = [["catalog", "getChapter"], { input: { id: `c${n}` }, type: "query" }];
    data = chapter(n);
  } else {
    queryKey = [["feed", "forYou"], { input: { limit: 20, n }, type: "infinite" }];
    data = { pages: [feedPage(n), feedPage(n + 1)], pageParams: [null, `cursor-${n + 1}`] };
    infinite = true;
  }
  // Read over the last three days, one entry after another.
  const dataUpdatedAt = now - 3 * 86_400_000 + n * 60_000;
  return {
    dehydratedAt: now,
    state: {
      data,
      dataUpdateCount: 1,
      dataUpdatedAt,
      error: null,
      errorUpdateCount: 0,
      errorUpdatedAt: 0,
      fetchFailureCount: 0,
      fetchFailureReason: null,
      fetchMeta: null,
      isInvalidated: false,
      status: "success",
      fetchStatus: "idle",
    },
    queryKey,
    queryHash: hashOf(queryKey),
    ...(infinite ? { queryType: "infinite" } : {}),
  };
}

/**
 * The snapshot text of about `bytes` bytes, as the interface stores it under `query.cache`.
 * @param {number} bytes
 */
function snapshotText(bytes) {
  const now = Date.now();
  const queries = [];
  let size = 0;
  for (let n = 0; size < bytes; n += 1) {
    const entry = savedEntry(n, now);
    size += Buffer.byteLength(JSON.stringify(entry)) + 1;
    queries.push(entry);
  }
  return JSON.stringify({ buster: "", timestamp: now, clientState: { mutations: [], queries } });
}

/** The interface's limit for the stored snapshot, read from its source so there is one number. */
function sizeLimit() {
  const source = readFileSync(new URL("../../ui/src/lib/query/persister.ts", import.meta.url), "utf8");
  const match = /PERSISTED_CACHE_MAX_BYTES = ([\d_ *]+);/.exec(source);
  if (!match?.[1]) throw new Error("PERSISTED_CACHE_MAX_BYTES not found in persister.ts");
  return match[1].split("*").reduce((product, factor) => product * Number(factor.trim().replaceAll("_", "")), 1);
}

/**
 * The snapshot as the interface writes it when it is over `limit` bytes: the entries with the
 * oldest data left out until the text fits (the rule of `fitSnapshot`, tested with the persister).
 * @param {string} text
 * @param {number} limit
 */
function trimmedText(text, limit) {
  const snapshot = JSON.parse(text);
  /** @type {Array<{ state: { dataUpdatedAt: number } }>} */
  const queries = snapshot.clientState.queries;
  let total = Buffer.byteLength(text);
  const newestFirst = [...queries].sort((a, b) => b.state.dataUpdatedAt - a.state.dataUpdatedAt);
  while (total > limit && newestFirst.length > 0) {
    const oldest = newestFirst.pop();
    total -= Buffer.byteLength(JSON.stringify(oldest)) + 1;
  }
  const kept = new Set(newestFirst);
  snapshot.clientState.queries = queries.filter((entry) => kept.has(entry));
  return JSON.stringify(snapshot);
}

// ── Starts ────────────────────────────────────────────────────────────────────────────────

/**
 * A fresh home whose store holds `storeFile` (a copy), or nothing.
 * @param {string} name
 * @param {string | null} storeFile
 */
function home(name, storeFile) {
  const dir = mkdtempSync(join(work, `${name}-`));
  if (storeFile) {
    mkdirSync(join(dir, "data", IDENTIFIER), { recursive: true });
    copyFileSync(storeFile, join(dir, "data", IDENTIFIER, "vantoro.json"));
  }
  return dir;
}

/**
 * @typedef {object} Run
 * @property {Session} session
 * @property {number} pid
 * @property {number} execMs
 */

/**
 * @param {string} dir
 * @returns {Promise<Run>}
 */
async function start(dir) {
  const launcher = writeLauncher(mkdtempSync(join(dir, "run-")), env("VANTORO_BINARY"), {
    XDG_DATA_HOME: join(dir, "data"),
    XDG_CONFIG_HOME: join(dir, "config"),
    XDG_CACHE_HOME: join(dir, "cache"),
  });
  const session = await Session.create(env("WEBKIT_DRIVER_URL"), {
    "webkitgtk:browserOptions": { binary: launcher.path, args: ["--automation"] },
  });
  const pid = Number(await waitForLine(launcher.pidFile));
  const execMs = Number(BigInt(await waitForLine(launcher.execTimeFile)) / 1000n) / 1000;
  return { session, pid, execMs };
}

/**
 * Waits for both moments; returns them as milliseconds since the epoch.
 * @param {Session} session
 * @returns {Promise<{ paint: number, restored: number, outcome: string }>}
 */
async function moments(session) {
  const deadline = Date.now() + 120_000;
  for (;;) {
    const found = await session.execute(
      `const paint = performance.getEntriesByName("first-contentful-paint")[0];
       const restored = performance.getEntriesByName(${JSON.stringify(RESTORED_MARK)})[0];
       return paint && restored
         ? { paint: performance.timeOrigin + paint.startTime, restored: performance.timeOrigin + restored.startTime,
             outcome: restored.detail }
         : null;`,
    );
    if (found) return /** @type {{ paint: number, restored: number, outcome: string }} */ (found);
    if (Date.now() > deadline) throw new Error("no first paint or cache restore within 120 s");
    await sleep(50);
  }
}

/**
 * Quits through the window's close operation, so the store is written on the way out.
 * @param {Run} run
 */
async function quit(run) {
  await run.session.execute(`window.__VANTORO_BRIDGE__.invoke("window.close").catch(() => {});`).catch(() => {});
  const exited = await waitForExit(run.pid, 20_000);
  await run.session.delete().catch(() => {});
  if (!exited) {
    process.kill(run.pid, "SIGKILL");
    await waitForExit(run.pid, 5_000);
  }
}

/**
 * @typedef {{ paintMs: number, restoredMs: number, outcome: string }} Start
 */

/**
 * @param {string} name
 * @param {string | null} storeFile
 * @returns {Promise<Start>}
 */
async function measure(name, storeFile) {
  const run = await start(home(name, storeFile));
  try {
    const at = await moments(run.session);
    return { paintMs: at.paint - run.execMs, restoredMs: at.restored - run.execMs, outcome: at.outcome };
  } finally {
    await quit(run);
  }
}

/**
 * The stored cache's size in bytes (the snapshot text), or 0.
 * @param {string} storeFile
 */
function storedCacheBytes(storeFile) {
  try {
    const value = JSON.parse(readFileSync(storeFile, "utf8"))["query.cache"];
    return typeof value === "string" ? Buffer.byteLength(value) : 0;
  } catch {
    return 0;
  }
}

const median = (/** @type {number[]} */ values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)] ?? 0;

async function main() {
  mkdirSync(work, { recursive: true });
  const untrimmed = join(work, "untrimmed.json");
  const snapshot = snapshotText(targetBytes);
  writeFileSync(untrimmed, `${JSON.stringify({ "query.cache": snapshot }, null, 2)}\n`);

  // What the interface writes for that cache: the newest entries within its size limit.
  const trimmed = join(work, "trimmed.json");
  writeFileSync(trimmed, `${JSON.stringify({ "query.cache": trimmedText(snapshot, sizeLimit()) }, null, 2)}\n`);

  /** @type {Array<{ name: string, file: string | null, cacheBytes: number, fileBytes: number, starts: Start[] }>} */
  const cases = [
    ["empty", null],
    [`${(targetBytes / 1048576).toFixed(0)} MiB as stored before the limit (untrimmed)`, untrimmed],
    ["the same cache as the interface writes it (trimmed)", trimmed],
  ].map(([name, file]) => ({
    name: String(name),
    file: file ?? null,
    cacheBytes: file ? storedCacheBytes(file) : 0,
    fileBytes: file ? statSync(file).size : 0,
    starts: [],
  }));
  // One uncounted warm-up start, then the cases in turn.
  await measure("warm-up", null);
  for (let i = 0; i < runs; i += 1) {
    for (const c of cases) {
      const result = await measure(`run-${i}`, c.file);
      c.starts.push(result);
      console.log(
        `${c.name.padEnd(52)} paint ${result.paintMs.toFixed(0).padStart(5)} ms   restored ${result.restoredMs.toFixed(0).padStart(5)} ms (${result.outcome})`,
      );
    }
  }
  const base = median(cases[0]?.starts.map((s) => s.restoredMs) ?? []);
  const summary = cases.map((c) => {
    const restored = median(c.starts.map((s) => s.restoredMs));
    return {
      name: c.name,
      cacheMiB: c.cacheBytes / 1048576,
      fileMiB: c.fileBytes / 1048576,
      paintMs: median(c.starts.map((s) => s.paintMs)),
      restoredMs: restored,
      ratio: restored / base,
      starts: c.starts,
    };
  });
  console.log("\nMedians (exec → first paint, exec → cache restored, restored ÷ empty):");
  for (const s of summary) {
    console.log(
      `  ${s.name.padEnd(52)} cache ${s.cacheMiB.toFixed(2).padStart(5)} MiB  paint ${s.paintMs.toFixed(0).padStart(5)} ms  restored ${s.restoredMs.toFixed(0).padStart(5)} ms  × ${s.ratio.toFixed(2)}`,
    );
  }
  if (process.env.BENCH_OUTPUT) {
    writeFileSync(process.env.BENCH_OUTPUT, `${JSON.stringify({ runs, summary }, null, 2)}\n`);
  }
}

await main();
