// Starting, driving and stopping the real shell for one test. Each start gets its own
// per-user folders (or reuses a given one to test a restart); the X window is inspected with
// the X11 tools because WebDriver cannot see the window manager's view of it.
import { execFileSync } from "node:child_process";
import { chmodSync, existsSync, mkdirSync, mkdtempSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { isAlive, sleep, waitForExit, waitForLine, writeLauncher } from "./launch.mjs";
import { Session } from "./webdriver.mjs";

export const IDENTIFIER = "app.vantoro.desktop";

function required(name: string): string {
  const value = process.env[name];
  if (!value) throw new Error(`${name} is not set: run the desktop tests through scripts/test-desktop.sh`);
  return value;
}

export interface AppRun {
  session: Session;
  pid: number;
  /** The XDG data folder this run was started with. */
  dataHome: string;
  /** The shell's own per-user folder inside it. */
  stateDir: string;
}

/** The keyring entry of the session token: one per user account, shared by every home. */
export const TOKEN_ENTRY = ["xdg:schema", IDENTIFIER, "key", "auth.bearerToken"];

/** The session token the keyring holds for the application, or null. */
export function keyringToken(): string | null {
  try {
    return execFileSync("secret-tool", ["lookup", ...TOKEN_ENTRY], { encoding: "utf8", timeout: 10_000 });
  } catch {
    return null; // secret-tool exits 1 when nothing matches
  }
}

/** Removes the session token from the keyring (nothing to remove is fine). */
export function clearKeyringToken(): void {
  try {
    execFileSync("secret-tool", ["clear", ...TOKEN_ENTRY], { timeout: 10_000 });
  } catch {
    // Nothing to clear.
  }
}

/**
 * A fresh, empty home for the per-user folders of one or more runs: a new device, so the
 * session token an earlier test left in the shared keyring is removed too.
 */
export function freshHome(): string {
  clearKeyringToken();
  return mkdtempSync(join(required("DESKTOP_WORK_DIR"), "home-"));
}

/**
 * Starts the shell through WebDriver with the per-user folders under `home` and waits until
 * the interface has booted in desktop mode.
 */
export async function startApp(home: string = freshHome()): Promise<AppRun> {
  const dataHome = join(home, "data");
  const launcher = writeLauncher(mkdtempSync(join(home, "run-")), required("VANTORO_BINARY"), {
    XDG_DATA_HOME: dataHome,
    XDG_CONFIG_HOME: join(home, "config"),
    XDG_CACHE_HOME: join(home, "cache"),
  });
  const session = await Session.create(required("WEBDRIVER_URL"), {
    "webkitgtk:browserOptions": { binary: launcher.path, args: ["--automation"] },
  });
  let pid = 0;
  try {
    pid = Number(await waitForLine(launcher.pidFile));
    await waitFor("the interface to boot in desktop mode", () =>
      session.execute(
        `return document.documentElement.dataset.shell === "desktop" &&
          typeof window.__VANTORO_BRIDGE__ === "object" &&
          document.getElementById("app")?.childElementCount > 0`,
      ),
    );
  } catch (error) {
    await stopApp({ session, pid, dataHome, stateDir: "" });
    throw error;
  }
  return { session, pid, dataHome, stateDir: join(dataHome, IDENTIFIER) };
}

export type BridgeResult = { ok: true; value: unknown } | { ok: false; error: string };

/** Calls a bridge operation from the page and reports its outcome. */
export async function invoke(
  session: Session,
  op: string,
  args?: Record<string, unknown>,
): Promise<BridgeResult> {
  return (await session.executeAsync(
    `const [op, args, done] = arguments;
     window.__VANTORO_BRIDGE__.invoke(op, args).then(
       (value) => done({ ok: true, value: value === undefined ? null : value }),
       (error) => done({ ok: false, error: String(error && error.message !== undefined ? error.message : error) }));`,
    [op, args ?? {}],
  )) as BridgeResult;
}

/** Like `invoke`, but a refusal fails the test. */
export async function call(session: Session, op: string, args?: Record<string, unknown>) {
  const result = await invoke(session, op, args);
  if (!result.ok) throw new Error(`${op} failed: ${result.error}`);
  return result.value;
}

/**
 * Quits the way a user does (the window's close operation), waits for the process to end on
 * its own, then drops the WebDriver session.
 */
export async function quitApp(run: AppRun): Promise<void> {
  // Fire and forget: the page goes away with the process, so no answer may come back.
  // The page may go away while the driver still waits for the script: that error is expected.
  await run.session
    .execute(`window.__VANTORO_BRIDGE__.invoke("window.close").catch(() => {});`)
    .catch(() => {});
  const exited = await waitForExit(run.pid, 15_000);
  await run.session.delete().catch(() => {});
  if (!exited) {
    await stopApp(run);
    throw new Error("the shell did not exit after its window was closed");
  }
}

/** Ends a run whatever state it is in (test clean-up). */
export async function stopApp(run: AppRun | undefined): Promise<void> {
  if (!run) return;
  await run.session.delete().catch(() => {});
  if (run.pid > 0 && isAlive(run.pid)) {
    process.kill(run.pid, "SIGKILL");
    await waitForExit(run.pid, 5_000);
  }
}

/** Polls `probe` until it yields a truthy value; returns that value. */
export async function waitFor<T>(
  what: string,
  probe: () => Promise<T> | T,
  timeoutMs = 20_000,
): Promise<NonNullable<T>> {
  const deadline = Date.now() + timeoutMs;
  let last: unknown;
  for (;;) {
    try {
      const value = await probe();
      if (value) return value as NonNullable<T>;
      last = value;
    } catch (error) {
      last = error;
    }
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what} (last: ${String(last)})`);
    await sleep(100);
  }
}

/** Reads and parses a JSON file of the shell's per-user folder. */
export function readStateFile(run: Pick<AppRun, "stateDir">, name: string): { text: string; json: unknown } {
  const text = readFileSync(join(run.stateDir, name), "utf8");
  return { text, json: JSON.parse(text) };
}

// ── X11 view of the window ────────────────────────────────────────────────────────────────

function x11(tool: string, args: string[]): string {
  // stderr is kept out of the test output: a window that goes away mid-query (minimized,
  // closing) makes the X tools print BadWindow, and the callers handle the failure.
  return execFileSync(tool, args, { encoding: "utf8", timeout: 10_000, stdio: ["ignore", "pipe", "pipe"] });
}

/** Whether the window manager manages `window`: tooltips and menus (override-redirect) it does not. */
function managed(window: string): boolean {
  try {
    return !/Override Redirect State:\s+yes/.test(x11("xwininfo", ["-id", window]));
  } catch {
    return false; // gone meanwhile
  }
}

/**
 * The visible top-level X windows of a process (by _NET_WM_PID) that the window manager
 * manages: a tooltip shown while the pointer rests on a button is not a window of the app.
 */
export function windowsOf(pid: number): string[] {
  let found: string[];
  try {
    found = x11("xdotool", ["search", "--onlyvisible", "--pid", String(pid)])
      .split("\n")
      .filter(Boolean);
  } catch {
    return []; // xdotool exits 1 when nothing matches
  }
  return found.filter(managed);
}

/** The one visible window of the process; fails when there is none or several. */
export async function mainWindow(pid: number): Promise<string> {
  const windows = await waitFor("the shell's window to be mapped", () => {
    const found = windowsOf(pid);
    return found.length > 0 ? found : undefined;
  });
  if (windows.length !== 1) throw new Error(`expected one window, found ${windows.length}`);
  return windows[0] as string;
}

export interface Geometry {
  x: number;
  y: number;
  width: number;
  height: number;
}

/** Absolute position and size of the client window as the X server sees it. */
export function geometry(window: string): Geometry {
  const out = x11("xwininfo", ["-id", window]);
  const field = (label: string) => {
    const m = new RegExp(`${label}:\\s+(-?\\d+)`).exec(out);
    if (!m) throw new Error(`xwininfo gave no ${label}`);
    return Number(m[1]);
  };
  return {
    x: field("Absolute upper-left X"),
    y: field("Absolute upper-left Y"),
    width: field("Width"),
    height: field("Height"),
  };
}

/** Waits until the window's geometry satisfies `ok`; returns it. A time-out names the last one. */
export async function waitForGeometry(window: string, what: string, ok: (g: Geometry) => boolean) {
  let last: Geometry | undefined;
  try {
    return await waitFor(what, () => {
      last = geometry(window);
      return ok(last) ? last : undefined;
    }, 10_000);
  } catch (error) {
    throw new Error(`${(error as Error).message}; the window was at ${JSON.stringify(last ?? null)}`);
  }
}

/** One X property of a window as xprop prints it ("" when unset). */
export function property(window: string, name: string): string {
  const out = x11("xprop", ["-id", window, name]).trim();
  return out.includes("not found") || out.includes("no such atom") ? "" : out;
}

export function windowName(window: string): string {
  return x11("xdotool", ["getwindowname", window]).trim();
}

export function xdotool(...args: string[]): void {
  x11("xdotool", args);
}

// ── The page as a person uses it ──────────────────────────────────────────────────────────

const ELEMENT_KEY = "element-6066-11e4-a52e-4f735466cecf";

/**
 * The element with `role` (button, link or textbox) whose accessible name is `name`: its
 * aria-label, else its label element, else its text. Waits for it to appear; returns its
 * WebDriver reference.
 */
export async function findByRole(session: Session, role: string, name: string): Promise<string> {
  const found = await waitFor(`the ${role} "${name}"`, () =>
    session.execute(
      `const [role, name] = arguments;
       const selectors = {
         button: 'button, [role="button"]',
         link: 'a[href], [role="link"]',
         textbox: 'input:not([type]), input[type="text"], input[type="email"], ' +
           'input[type="password"], textarea',
       };
       const nameOf = (el) => {
         const label = el.getAttribute("aria-label");
         if (label) return label.trim();
         if (el.labels && el.labels.length > 0) return el.labels[0].textContent.trim();
         return el.textContent.replace(/\\s+/g, " ").trim();
       };
       return [...document.querySelectorAll(selectors[role])]
         .find((el) => nameOf(el) === name && el.getClientRects().length > 0) ?? null;`,
      [role, name],
    ) as Promise<Record<string, string> | null>,
  );
  const id = found[ELEMENT_KEY];
  if (!id) throw new Error(`no element reference for the ${role} "${name}"`);
  return id;
}

/** Clicks the element with `role` and accessible name `name` the way a pointer does. */
export async function press(session: Session, role: string, name: string): Promise<void> {
  await session.click(await findByRole(session, role, name));
}

/** Types `text` into the text field whose accessible name is `name`. */
export async function typeInto(session: Session, name: string, text: string): Promise<void> {
  const id = await findByRole(session, "textbox", name);
  await session.send("POST", `/element/${id}/value`, { text });
}

/** The path the interface shows. */
export function pathOf(run: Pick<AppRun, "session">): Promise<string> {
  return run.session.execute("return location.pathname") as Promise<string>;
}

/** Waits until the interface shows `path`; a time-out names the path it showed instead. */
export async function waitForPath(run: Pick<AppRun, "session">, path: string, timeoutMs = 20_000) {
  let seen = "";
  try {
    return await waitFor(
      `the interface to show ${path}`,
      async () => {
        seen = await pathOf(run);
        return seen === path ? true : undefined;
      },
      timeoutMs,
    );
  } catch (error) {
    throw new Error(`${(error as Error).message}; it showed ${seen || "nothing readable"}`);
  }
}

// ── The system browser ────────────────────────────────────────────────────────────────────

/**
 * Makes a stand-in the default web browser of `home` (a desktop entry and the user's default
 * for http and https): it opens nothing and only appends each address it is given to a file.
 * Returns a reader of the addresses so far.
 */
export function standInBrowser(home: string): () => string[] {
  const applications = join(home, "data", "applications");
  const config = join(home, "config");
  mkdirSync(applications, { recursive: true });
  mkdirSync(config, { recursive: true });
  const log = join(home, "browser-opened.txt");
  const script = join(home, "browser.sh");
  writeFileSync(script, `#!/bin/sh\nfor url in "$@"; do printf '%s\\n' "$url" >> '${log}'; done\n`);
  chmodSync(script, 0o755);
  writeFileSync(
    join(applications, "stand-in-browser.desktop"),
    `[Desktop Entry]\nType=Application\nName=Stand-in browser\nExec=${script} %u\n` +
      "MimeType=x-scheme-handler/http;x-scheme-handler/https;text/html;\nNoDisplay=true\n",
  );
  writeFileSync(
    join(config, "mimeapps.list"),
    "[Default Applications]\nx-scheme-handler/http=stand-in-browser.desktop\n" +
      "x-scheme-handler/https=stand-in-browser.desktop\ntext/html=stand-in-browser.desktop\n",
  );
  return () => (existsSync(log) ? readFileSync(log, "utf8").split("\n").filter(Boolean) : []);
}
