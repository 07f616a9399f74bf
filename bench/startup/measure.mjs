// Start-up benchmark: repeated starts of the desktop shell and, for comparison, of Chromium in
// app mode on the same interface build served from loopback.
//
// A signed-in device is prepared once per program: the sample reader signs in through the
// sign-in screen, visits a few screens, returns home and quits, so the program's folders hold
// the persisted query cache (and Chromium's profile the session cookie; the shell keeps its
// token in the keyring of the private session, which every later start of the run shares).
// Every counted start gets a fresh copy of those folders, so both programs start from the same
// device state. Measured per start:
//   - exec → first contentful paint (Paint Timing, made absolute with performance.timeOrigin);
//   - exec → home content painted: the `vantoro:home-painted` mark the home screen sets on the
//     frame after it was first drawn in the signed-in layout from the restored cache;
//   - memory: PSS of the program's whole process tree, 2 s after the home content was painted.
// Each start must have restored the cache (the `vantoro:cache-restored` mark says "restored")
// and landed on /home, or the run fails.
// Two passes: with the reference service up, then with it stopped (offline).
// Four variants, interleaved: each program with its defaults and with GPU compositing off.
// Usage: node measure.mjs (options as environment variables, set by run.sh)
import { cpSync, mkdirSync, mkdtempSync, readdirSync, rmSync, writeFileSync } from "node:fs";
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
const READER = {
  email: "kofi@example.org",
  password: process.env.VANTORO_SAMPLE_PASSWORD ?? "kofi-reads-stories",
};
/** Screens the reader visits while signed in before the device state is kept. */
const VISITED = ["/interests", "/settings", "/account", "/home"];

const CHROMIUM_FLAGS = [
  "--no-sandbox",
  "--disable-background-networking",
  "--disable-component-update",
  "--disable-sync",
  "--no-first-run",
  "--window-size=1280,820",
];

/**
 * @typedef {object} Variant
 * @property {string} name
 * @property {"shell" | "chromium"} program
 * @property {boolean} gpuOff GPU compositing turned off (shell: WebKit's non-composited mode;
 *   Chromium: --disable-gpu)
 */

/** @type {Variant[]} */
const VARIANTS = [
  { name: "shell, defaults", program: "shell", gpuOff: false },
  { name: "Chromium --app, defaults", program: "chromium", gpuOff: false },
  { name: "shell, compositing off", program: "shell", gpuOff: true },
  { name: "Chromium --app, --disable-gpu", program: "chromium", gpuOff: true },
];

/**
 * Starts one program with its folders under `home`.
 * @param {Variant} variant
 * @param {string} home
 * @returns {Promise<{ session: Session, pid: number, execMs: number }>}
 */
async function start(variant, home) {
  const run = mkdtempSync(join(home, "run-"));
  if (variant.program === "shell") {
    const launcher = writeLauncher(run, env("VANTORO_BINARY"), {
      XDG_DATA_HOME: join(home, "data"),
      XDG_CONFIG_HOME: join(home, "config"),
      XDG_CACHE_HOME: join(home, "cache"),
      // WebKit's switch for drawing without the accelerated compositor (no GL at all).
      ...(variant.gpuOff ? { WEBKIT_DISABLE_COMPOSITING_MODE: "1" } : {}),
    });
    const session = await Session.create(env("WEBKIT_DRIVER_URL"), {
      "webkitgtk:browserOptions": { binary: launcher.path, args: ["--automation"] },
    });
    return { session, ...(await launched(launcher)) };
  }
  const launcher = writeLauncher(run, env("CHROMIUM_BINARY"), {
    XDG_CONFIG_HOME: join(home, "config"),
    XDG_CACHE_HOME: join(home, "cache"),
  });
  const session = await Session.create(env("CHROME_DRIVER_URL"), {
    "goog:chromeOptions": {
      binary: launcher.path,
      args: [
        `--app=${env("APP_URL")}`,
        `--user-data-dir=${join(home, "profile")}`,
        ...CHROMIUM_FLAGS,
        ...(variant.gpuOff ? ["--disable-gpu"] : []),
      ],
    },
  });
  return { session, ...(await launched(launcher)) };
}

/** @param {import("../../tests/desktop/lib/launch.mjs").Launcher} launcher */
async function launched(launcher) {
  const pid = Number(await waitForLine(launcher.pidFile));
  const execMs = Number(BigInt(await waitForLine(launcher.execTimeFile)) / 1000n) / 1000;
  return { pid, execMs };
}

/**
 * Polls `probe` until it gives a value other than null/undefined/false.
 * @template T
 * @param {string} what
 * @param {() => Promise<T>} probe
 * @param {number} [timeoutMs]
 * @returns {Promise<T>}
 */
async function waitFor(what, probe, timeoutMs = 60_000) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const value = await probe().catch(() => null);
    if (value !== null && value !== undefined && value !== false) return value;
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await sleep(50);
  }
}

/** @param {Session} session @param {string} path */
async function onPath(session, path) {
  try {
    await waitFor(`the interface to show ${path}`, () => session.execute("return location.pathname === arguments[0]", [path]), 10_000);
  } catch (error) {
    const seen = await session
      .execute(`return location.pathname + ": " + document.body.innerText.slice(0, 300)`)
      .catch(() => "nothing readable");
    throw new Error(`${/** @type {Error} */ (error).message}; it showed ${seen}`);
  }
}

/**
 * Signs the sample reader in, visits a few screens and goes home; then waits until the cache
 * snapshot has been handed to the store.
 * @param {Session} session
 */
async function signInAndBrowse(session) {
  // A first start shows the introduction; the reader skips it and lands on sign-in.
  await onPath(session, "/onboarding");
  await session.execute(
    `[...document.querySelectorAll("button")].find((b) => b.textContent.trim() === "Skip").click()`,
  );
  await onPath(session, "/sign-in");
  await waitFor("the sign-in form", () => session.execute(`return document.querySelector('input[type="password"]') !== null`));
  await session.send("POST", `/element/${await session.findElement('input[type="email"]')}/value`, { text: READER.email });
  await session.send("POST", `/element/${await session.findElement('input[type="password"]')}/value`, { text: READER.password });
  await session.click(await session.findElement('button[type="submit"]'));
  await onPath(session, "/home");
  await sleep(1_500); // the home screen's reads arrive
  for (const path of VISITED) {
    // Through a link on screen when there is one (the rail), else by address; asked again when
    // a navigation the sign-in still had under way took the page elsewhere meanwhile.
    for (let attempt = 1; ; attempt++) {
      await session.execute(
        `const a = document.querySelector('a[href="' + arguments[0] + '"]');
         if (a) a.click(); else location.assign(arguments[0]);`,
        [path],
      );
      try {
        await onPath(session, path);
        break;
      } catch (error) {
        if (attempt === 3) throw error;
      }
    }
    await sleep(1_500); // the screen's reads arrive and are saved
  }
}

/**
 * Prepares the signed-in device state of one program under `template`.
 * @param {Variant} variant
 * @param {string} template
 */
async function prepare(variant, template) {
  mkdirSync(template, { recursive: true });
  const { session, pid } = await start(variant, template);
  try {
    await waitFor("the first screen", () => session.execute(`return document.getElementById("app")?.childElementCount > 0`));
    await signInAndBrowse(session);
    await sleep(2_000); // the throttled cache writer runs
    if (variant.program === "shell") {
      // Quit like a user, so the store is written by the shell's own exit path.
      await session.execute(`window.__VANTORO_BRIDGE__.invoke("window.close").catch(() => {});`).catch(() => {});
      if (!(await waitForExit(pid, 15_000))) throw new Error("the shell did not exit after its window was closed");
      await session.delete().catch(() => {});
    } else {
      // Closing its last window ends Chromium the normal way, which writes the profile out
      // (the cookie store saves on a timer; ending the session would kill it first).
      await session.send("DELETE", "/window").catch(() => {});
      if (!(await waitForExit(pid, 15_000))) throw new Error("Chromium did not exit");
    }
  } finally {
    await session.delete().catch(() => {});
    if (isAlive(pid)) process.kill(pid, "SIGKILL");
  }
  for (const name of readdirSync(template)) if (name.startsWith("run-")) rmSync(join(template, name), { recursive: true });
}

/**
 * Waits for a user-timing entry; returns it as milliseconds since the epoch with its detail.
 * @param {Session} session
 * @param {string} script returns the entry or null
 * @param {string} what
 */
async function timeOf(session, script, what) {
  try {
    return /** @type {{ at: number, detail: unknown, path: string }} */ (
      await waitFor(
        what,
        () =>
          session.execute(
            `const e = (${script});
             return e ? { at: performance.timeOrigin + e.startTime, detail: e.detail ?? null, path: location.pathname } : null;`,
          ),
        30_000,
      )
    );
  } catch (error) {
    const seen = await session
      .execute(
        `return location.pathname + " " + JSON.stringify(performance.getEntriesByType("mark").map((m) => [m.name, m.detail])) +
           ": " + document.body.innerText.slice(0, 200)`,
      )
      .catch(() => "nothing readable");
    throw new Error(`${/** @type {Error} */ (error).message}; the page: ${seen}`);
  }
}

/**
 * One start from a fresh copy of the prepared device state.
 * @param {Variant} variant
 * @param {string} template
 * @param {string} label
 */
async function measure(variant, template, label) {
  const home = mkdtempSync(join(work, `${label}-`));
  cpSync(template, home, { recursive: true, verbatimSymlinks: true });
  // Chromium's single-instance lock of the preparing run is not part of the device state.
  const profile = join(home, "profile");
  if (variant.program === "chromium") for (const name of ["SingletonLock", "SingletonSocket", "SingletonCookie"]) rmSync(join(profile, name), { force: true });
  const { session, pid, execMs } = await start(variant, home);
  try {
    return await measured(variant, session, pid, execMs);
  } catch (error) {
    throw new Error(`${variant.name}: ${/** @type {Error} */ (error).message}`);
  } finally {
    await session.delete().catch(() => {});
    if (!(await waitForExit(pid, 5_000)) && isAlive(pid)) process.kill(pid, "SIGKILL");
    rmSync(home, { recursive: true, force: true });
  }
}

/**
 * The figures of one started program.
 * @param {Variant} variant
 * @param {Session} session
 * @param {number} pid
 * @param {number} execMs
 */
async function measured(variant, session, pid, execMs) {
  {
    const paint = await timeOf(session, `performance.getEntriesByName("first-contentful-paint")[0]`, "the first contentful paint");
    // Outside the shell the interface keeps no session of its own: without the service it
    // starts signed out, on the sign-in screen. That start has no home figure.
    const homePainted = await timeOf(
      session,
      `performance.getEntriesByName("vantoro:home-painted")[0] ??
        (location.pathname === "/sign-in" && performance.getEntriesByName("vantoro:cache-restored")[0] ? { startTime: NaN } : null)`,
      "the home content painted",
    );
    const restored = await timeOf(session, `performance.getEntriesByName("vantoro:cache-restored")[0]`, "the cache restore");
    const signedOut = !Number.isFinite(homePainted.at); // NaN arrives as null through WebDriver
    if (signedOut && variant.program === "shell") throw new Error("the shell started signed out");
    if (restored.detail !== "restored" || (!signedOut && homePainted.path !== "/home")) {
      throw new Error(`not a signed-in start from the device (cache ${String(restored.detail)}, on ${homePainted.path})`);
    }
    const wait = (signedOut ? paint.at : /** @type {number} */ (homePainted.at)) + settleMs - Date.now();
    if (wait > 0) await sleep(wait);
    const memory = treePss(pid);
    return {
      paintMs: paint.at - execMs,
      homeMs: signedOut ? Number.NaN : homePainted.at - execMs,
      pssMiB: memory.totalKb / 1024,
      processes: memory.processes.map((p) => `${p.name}:${Math.round(p.pssKb / 1024)}`).join(" "),
    };
  }
}

/** @param {number[]} values (starts without the figure count as NaN and are left out) */
function median(values) {
  const sorted = values.filter((v) => !Number.isNaN(v)).sort((a, b) => a - b);
  if (sorted.length === 0) return Number.NaN;
  const mid = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? /** @type {number} */ (sorted[mid]) : (/** @type {number} */ (sorted[mid - 1]) + /** @type {number} */ (sorted[mid])) / 2;
}

/** @param {number[]} values @param {number} digits */
function spread(values, digits = 0) {
  values = values.filter((v) => !Number.isNaN(v));
  if (values.length === 0) return "– (signed out)";
  return `${median(values).toFixed(digits)} (${Math.min(...values).toFixed(digits)}–${Math.max(...values).toFixed(digits)})`;
}

mkdirSync(work, { recursive: true });
// BENCH_ONLY=shell or BENCH_ONLY=chromium measures one program alone (no ratios then).
const only = process.env.BENCH_ONLY;
const variants = VARIANTS.filter((v) => !only || v.program === only);
/** @type {Map<string, string>} */
const templates = new Map();
for (const program of new Set(variants.map((v) => v.program))) {
  const template = join(work, `device-${program}`);
  const variant = /** @type {Variant} */ (variants.find((v) => v.program === program && !v.gpuOff) ?? variants.find((v) => v.program === program));
  console.log(`preparing the signed-in device state of ${program}…`);
  await prepare(variant, template);
  templates.set(program, template);
}

const servicePid = Number(process.env.BENCH_SERVICE_PID ?? "0");
/** @type {Record<string, Record<string, { paintMs: number, homeMs: number, pssMiB: number }[]>>} */
const results = {};
for (const pass of ["online", "offline"]) {
  if (pass === "offline") {
    if (!(servicePid > 0 && isAlive(servicePid))) {
      console.log("\nno reference service to stop: the offline pass is left out");
      break;
    }
    process.kill(servicePid, "SIGTERM");
    if (!(await waitForExit(servicePid, 10_000))) process.kill(servicePid, "SIGKILL");
  }
  console.log(`\n${pass}: ${runs} counted starts of each variant (plus one warm-up), interleaved`);
  const byVariant = Object.fromEntries(variants.map((v) => [v.name, /** @type {any[]} */ ([])]));
  results[pass] = byVariant;
  // One warm-up start of each (not counted) so that the first counted start does not pay for
  // loading the shared libraries from disk; then alternate so drift affects all alike.
  for (const v of variants) await measure(v, /** @type {string} */ (templates.get(v.program)), `${pass}-warm`);
  for (let i = 1; i <= runs; i++) {
    for (const v of variants) {
      const r = await measure(v, /** @type {string} */ (templates.get(v.program)), `${pass}-${i}`);
      byVariant[v.name]?.push(r);
      console.log(
        `${v.name.padEnd(30)} ${String(i).padStart(2)}: FCP ${r.paintMs.toFixed(0).padStart(5)} ms, home ${Number.isNaN(r.homeMs) ? "  (signed out)" : `${r.homeMs.toFixed(0).padStart(5)} ms`}, ${r.pssMiB.toFixed(1).padStart(6)} MiB  (${r.processes})`,
      );
    }
  }
}

for (const [pass, byVariant] of Object.entries(results)) {
  console.log(`\n${pass}, medians (min–max) over ${runs} starts each from the same signed-in device state:`);
  console.log("| variant | exec → first contentful paint | exec → home content painted | PSS 2 s after home painted (after first paint when signed out) |");
  console.log("|---|---:|---:|---:|");
  for (const [name, list] of Object.entries(byVariant)) {
    if (list.length === 0) continue;
    console.log(
      `| ${name} | ${spread(list.map((r) => r.paintMs))} ms | ${spread(list.map((r) => r.homeMs))} ms | ${spread(list.map((r) => r.pssMiB), 1)} MiB |`,
    );
  }
  const ratio = (/** @type {string} */ a, /** @type {string} */ b, /** @type {"paintMs" | "homeMs" | "pssMiB"} */ key) => {
    const x = byVariant[a];
    const y = byVariant[b];
    if (!x?.length || !y?.length) return "–";
    const value = median(x.map((r) => r[key])) / median(y.map((r) => r[key]));
    return Number.isNaN(value) ? "–" : value.toFixed(2);
  };
  const [sd = "", cd = "", so = "", co = ""] = VARIANTS.map((v) => v.name);
  console.log(
    `| shell ÷ Chromium, defaults | ${ratio(sd, cd, "paintMs")} | ${ratio(sd, cd, "homeMs")} | ${ratio(sd, cd, "pssMiB")} |`,
  );
  console.log(
    `| shell ÷ Chromium, GPU compositing off | ${ratio(so, co, "paintMs")} | ${ratio(so, co, "homeMs")} | ${ratio(so, co, "pssMiB")} |`,
  );
}
const out = process.env.BENCH_OUTPUT;
if (out) writeFileSync(out, `${JSON.stringify({ runs, results }, null, 2)}\n`);
