// Start-up benchmark: repeated cold starts of the desktop shell and, for comparison, of
// Chromium in app mode on the same interface build served from loopback. Each start gets a
// fresh data folder. Measured per start:
//   - time from exec of the program to the interface's first contentful paint, as the page
//     reports it (Paint Timing, made absolute with performance.timeOrigin), against the exec
//     time the launcher script records;
//   - memory: PSS of the program's whole process tree, 2 s after that paint.
// Usage: node measure.mjs (options as environment variables, set by run.sh)
import { mkdirSync, mkdtempSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { isAlive, sleep, treePss, waitForExit, waitForLine, writeLauncher } from "../../tests/desktop/lib/launch.mjs";
import { Session } from "../../tests/desktop/lib/webdriver.mjs";

/** @param {string} name */
function env(name) {
  const value = process.env[name];
  if (!value) throw new Error(`${name} is not set: run bench/startup/run.sh`);
  return value;
}

const runs = Number(process.env.BENCH_RUNS ?? "10");
const work = env("BENCH_WORK_DIR");
const settleMs = 2_000;

const CHROMIUM_FLAGS = [
  "--no-sandbox",
  "--disable-gpu",
  "--disable-background-networking",
  "--disable-component-update",
  "--disable-sync",
  "--no-first-run",
  "--window-size=1280,820",
];

/**
 * @typedef {object} Contender
 * @property {string} name
 * @property {(dir: string) => Promise<{ session: Session, pid: number, execMs: number }>} start
 */

/** @type {Contender} */
const shell = {
  name: "desktop shell (WebKitGTK)",
  async start(dir) {
    const launcher = writeLauncher(dir, env("VANTORO_BINARY"), {
      XDG_DATA_HOME: join(dir, "data"),
      XDG_CONFIG_HOME: join(dir, "config"),
      XDG_CACHE_HOME: join(dir, "cache"),
    });
    const session = await Session.create(env("WEBKIT_DRIVER_URL"), {
      "webkitgtk:browserOptions": { binary: launcher.path, args: ["--automation"] },
    });
    return { session, ...(await launched(launcher)) };
  },
};

/** @type {Contender} */
const chromium = {
  name: "Chromium --app",
  async start(dir) {
    const launcher = writeLauncher(dir, env("CHROMIUM_BINARY"), {
      XDG_CONFIG_HOME: join(dir, "config"),
      XDG_CACHE_HOME: join(dir, "cache"),
    });
    const session = await Session.create(env("CHROME_DRIVER_URL"), {
      "goog:chromeOptions": {
        binary: launcher.path,
        args: [`--app=${env("APP_URL")}`, `--user-data-dir=${join(dir, "profile")}`, ...CHROMIUM_FLAGS],
      },
    });
    return { session, ...(await launched(launcher)) };
  },
};

/** @param {import("../../tests/desktop/lib/launch.mjs").Launcher} launcher */
async function launched(launcher) {
  const pid = Number(await waitForLine(launcher.pidFile));
  const execMs = Number(BigInt(await waitForLine(launcher.execTimeFile)) / 1000n) / 1000;
  return { pid, execMs };
}

/**
 * Waits for the page's first contentful paint; returns it as milliseconds since the epoch.
 * @param {Session} session
 */
async function firstPaint(session) {
  const deadline = Date.now() + 60_000;
  for (;;) {
    const at = await session.execute(
      `const p = performance.getEntriesByName("first-contentful-paint")[0];
       return p ? performance.timeOrigin + p.startTime : null;`,
    );
    if (typeof at === "number") return at;
    if (Date.now() > deadline) {
      const state = await session.execute("return [location.href, document.readyState, document.getElementById('app')?.innerHTML.length]");
      throw new Error(`no first contentful paint within 60 s (page: ${JSON.stringify(state)})`);
    }
    await sleep(50);
  }
}

/**
 * One cold start: returns milliseconds to first paint and the tree's PSS in MiB.
 * @param {Contender} contender
 * @param {number} index
 */
async function measure(contender, index) {
  const dir = mkdtempSync(join(work, `${contender === shell ? "shell" : "chromium"}-${index}-`));
  const { session, pid, execMs } = await contender.start(dir);
  try {
    const paintMs = await firstPaint(session);
    const wait = paintMs + settleMs - Date.now();
    if (wait > 0) await sleep(wait);
    const memory = treePss(pid);
    return {
      startupMs: paintMs - execMs,
      pssMiB: memory.totalKb / 1024,
      processes: memory.processes.map((p) => `${p.name}:${Math.round(p.pssKb / 1024)}`).join(" "),
    };
  } finally {
    await session.delete().catch(() => {});
    if (!(await waitForExit(pid, 5_000)) && isAlive(pid)) process.kill(pid, "SIGKILL");
  }
}

/** @param {number[]} values */
function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? /** @type {number} */ (sorted[mid]) : (/** @type {number} */ (sorted[mid - 1]) + /** @type {number} */ (sorted[mid])) / 2;
}

mkdirSync(work, { recursive: true });
// BENCH_ONLY=shell or BENCH_ONLY=chromium measures one side alone (no ratios then).
const only = process.env.BENCH_ONLY;
const contenders = [shell, chromium].filter((c) => !only || (c === shell ? "shell" : "chromium") === only);
/** @type {Map<Contender, { startupMs: number, pssMiB: number }[]>} */
const results = new Map(contenders.map((c) => [c, []]));
// One warm-up start of each (not counted) so that the first counted start does not pay for
// loading the shared libraries from disk; then alternate so drift affects both alike.
for (const contender of contenders) await measure(contender, 0);
for (let i = 1; i <= runs; i++) {
  for (const contender of contenders) {
    const r = await measure(contender, i);
    results.get(contender)?.push(r);
    console.log(
      `${contender.name.padEnd(26)} run ${String(i).padStart(2)}: ${r.startupMs.toFixed(0).padStart(5)} ms to first paint, ${r.pssMiB.toFixed(1).padStart(6)} MiB PSS  (${r.processes})`,
    );
  }
}

const summary = [...results].map(([contender, list]) => ({
  name: contender.name,
  startupMs: median(list.map((r) => r.startupMs)),
  pssMiB: median(list.map((r) => r.pssMiB)),
}));
console.log(`\nmedians over ${runs} cold starts each (fresh data folder per start):`);
console.log("| program | exec → first paint | PSS of the process tree 2 s after paint |");
console.log("|---|---:|---:|");
for (const row of summary) console.log(`| ${row.name} | ${row.startupMs.toFixed(0)} ms | ${row.pssMiB.toFixed(1)} MiB |`);
const [s, c] = summary;
if (s && c) {
  console.log(`| shell ÷ Chromium | ${(s.startupMs / c.startupMs).toFixed(2)} | ${(s.pssMiB / c.pssMiB).toFixed(2)} |`);
}
const out = process.env.BENCH_OUTPUT;
if (out) {
  writeFileSync(out, `${JSON.stringify({ runs, summary, results: Object.fromEntries([...results].map(([k, v]) => [k.name, v])) }, null, 2)}\n`);
}

