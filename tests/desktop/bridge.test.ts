// What the page can and cannot do through the bridge, checked in the running shell: the store
// and its file across restarts, the session token kept out of that file, the permission set,
// the opener's scheme rules, links that open outside and navigation away from the app.
import { existsSync, mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import {
  type AppRun,
  call,
  findByRole,
  freshHome,
  IDENTIFIER,
  invoke,
  mainWindow,
  quitApp,
  readStateFile,
  standInBrowser,
  startApp,
  stopApp,
  waitFor,
  waitForGeometry,
  windowsOf,
  xdotool,
} from "./lib/app";
import { sleep, waitForExit } from "./lib/launch.mjs";

let run: AppRun | undefined;
afterEach(async () => {
  await stopApp(run);
  run = undefined;
});

const unique = () => `${Date.now().toString(36)}-${Math.random().toString(36).slice(2)}`;

describe("store", () => {
  test("a value set from the page is saved soon, survives quitting and is read back after a restart", async () => {
    const home = freshHome();
    run = await startApp(home);
    const preferences = { font: "serif", sizes: [14, 16.5], night: true, note: null, name: "Ọ̀rọ̀ ✓" };
    await call(run.session, "store.set", { key: "reading_preferences_probe", value: preferences });
    await call(run.session, "store.set", { key: "reading_font_size", value: 18 });
    await call(run.session, "store.set", { key: "temporary", value: "gone soon" });
    await call(run.session, "store.delete", { key: "temporary" });

    // Saved by the auto-save while the app is still running, not only on exit.
    const file = join(run.stateDir, "vantoro.json");
    await waitFor("vantoro.json to be written", () => existsSync(file) && readFileSync(file, "utf8").includes("reading_font_size"), 5_000);
    await quitApp(run);

    const { text, json } = readStateFile(run, "vantoro.json");
    expect(json).toEqual({ reading_preferences_probe: preferences, reading_font_size: 18 });
    expect(text).toMatch(/^\{\n {2}"/); // pretty-printed with two-space indentation
    expect(text).toMatch(/\n {4}"font": "serif"/);

    run = await startApp(home);
    expect(await call(run.session, "store.get", { key: "reading_preferences_probe" })).toEqual(preferences);
    expect(await call(run.session, "store.get", { key: "reading_font_size" })).toBe(18);
    expect(await call(run.session, "store.get", { key: "temporary" })).toBeNull();
    expect(await call(run.session, "store.has", { key: "temporary" })).toBe(false);
  });

  test("a change made just before the process is told to stop (as at log-out) is still saved", async () => {
    run = await startApp();
    const window = await mainWindow(run.pid);
    xdotool("windowmove", window, "40", "30");
    await waitForGeometry(window, "the moved window", (g) => g.x === 40 && g.y === 30);
    // No pause after the change: the auto-save has not run yet when the signal arrives.
    await call(run.session, "store.set", { key: "reading_mode", value: "scroll" });
    process.kill(run.pid, "SIGTERM");
    expect(await waitForExit(run.pid, 10_000)).toBe(true);
    await run.session.delete().catch(() => {});

    expect(readStateFile(run, "vantoro.json").json).toEqual({ reading_mode: "scroll" });
    expect(readStateFile(run, ".window-state.json").json).toMatchObject({ main: { x: 40, y: 30 } });
  });

  test("the session token is kept in the keyring, never in vantoro.json", async () => {
    const home = freshHome();
    const token = `token-${unique()}`;
    run = await startApp(home);
    await call(run.session, "store.set", { key: "auth.bearerToken", value: token });
    await call(run.session, "store.set", { key: "app_language", value: "sw" });
    await quitApp(run);

    const { text, json } = readStateFile(run, "vantoro.json");
    expect(json).toEqual({ app_language: "sw" });
    expect(text).not.toContain(token);

    run = await startApp(home);
    expect(await call(run.session, "store.get", { key: "auth.bearerToken" })).toBe(token);
    await call(run.session, "store.delete", { key: "auth.bearerToken" });
    expect(await call(run.session, "store.get", { key: "auth.bearerToken" })).toBeNull();
  });

  test("a token left in vantoro.json by an earlier version moves into the keyring", async () => {
    const home = freshHome();
    const token = `legacy-${unique()}`;
    const stateDir = join(home, "data", IDENTIFIER);
    mkdirSync(stateDir, { recursive: true });
    writeFileSync(
      join(stateDir, "vantoro.json"),
      // Another key beside it, kept where it is. (Not `onboarding.complete`: the start would then
      // open sign-in, whose guard removes a token the service does not know.)
      JSON.stringify({ "auth.bearerToken": token, app_language: "sw" }, null, 2),
    );
    run = await startApp(home);
    expect(await call(run.session, "store.get", { key: "auth.bearerToken" })).toBe(token);
    expect(await call(run.session, "store.get", { key: "app_language" })).toBe("sw");
    await quitApp(run);
    expect(readFileSync(join(stateDir, "vantoro.json"), "utf8")).not.toContain(token);

    run = await startApp(home);
    expect(await call(run.session, "store.get", { key: "auth.bearerToken" })).toBe(token);
  });
});

describe("permission set", () => {
  let shared: AppRun | undefined;
  beforeAll(async () => {
    shared = await startApp();
  });
  afterAll(() => stopApp(shared));

  test.each([
    // window operations the interface has no business calling
    ["window.set_title", { title: "Not Vantoro" }],
    ["window.set_size", { width: 10, height: 10 }],
    ["window.set_decorations", { decorations: true }],
    ["window.destroy", {}],
    ["webview.set_zoom", { scaleFactor: 3 }],
    // whole services that are not offered at all
    ["fs.read_text_file", { path: "/etc/passwd" }],
    ["shell.execute", { program: "sh", args: ["-c", "true"] }],
    ["http.fetch", { url: "http://127.0.0.1/" }],
    // near misses of allowed names
    ["store.get ", { key: "x" }],
    ["Store.get", { key: "x" }],
    ["opener.open_path", { path: "/etc" }],
    ["", {}],
  ])("%j is refused", async (op, args) => {
    const result = await invoke((shared as AppRun).session, op, args);
    expect(result).toEqual({ ok: false, error: `operation "${op}" is not allowed` });
  });

  test("allowed operations answer, and arguments are checked by name", async () => {
    const { session } = shared as AppRun;
    expect(await call(session, "os.platform")).toBe("linux");
    expect(await call(session, "app.version")).toBe("0.2.0");
    expect(await call(session, "window.is_maximized")).toBe(false);
    const missing = await invoke(session, "store.get", {});
    expect(missing.ok).toBe(false);
    expect(!missing.ok && missing.error).toMatch(/"key".*"store\.get"/);
  });

  test("the bridge and OS globals are there before page scripts and cannot be replaced", async () => {
    const globals = await (shared as AppRun).session.execute(`
      const before = window.__VANTORO_BRIDGE__;
      try { window.__VANTORO_BRIDGE__ = { invoke: () => "hijacked" }; } catch {}
      try { window.__VANTORO_BRIDGE__.invoke = () => "hijacked"; } catch {}
      try { window.__VANTORO_OS__.platform = "windows"; } catch {}
      return { same: window.__VANTORO_BRIDGE__ === before,
               invokeIntact: typeof before.invoke === "function" && before.invoke("os.platform") !== "hijacked",
               platform: window.__VANTORO_OS__.platform };`);
    expect(globals).toEqual({ same: true, invokeIntact: true, platform: "linux" });
  });
});

describe("external opener", () => {
  let shared: AppRun | undefined;
  beforeAll(async () => {
    shared = await startApp();
  });
  afterAll(() => stopApp(shared));

  test.each([
    "file:///etc/passwd",
    "FILE:///etc/passwd",
    "javascript:alert(1)",
    "data:text/html,<h1>x</h1>",
    "ftp://127.0.0.1/",
    "vantoro://app/settings",
    "not a url",
    "",
  ])("opener.open_url refuses %j", async (url) => {
    const result = await invoke((shared as AppRun).session, "opener.open_url", { url });
    expect(result.ok).toBe(false);
  });
});

describe("links that open outside", () => {
  test("a click on a new-window or Ctrl link to a web address goes to the system browser; other links stay put", async () => {
    const home = freshHome();
    const opened = standInBrowser(home);
    run = await startApp(home);
    const session = run.session;
    await session.execute(`
      const links = [
        ["New window web link", "https://example.org/new-window?q=1", "_blank"],
        ["Ctrl web link", "https://example.org/with-ctrl", ""],
        ["New window file link", "file:///etc/hostname", "_blank"],
        ["New window page link", "/settings", "_blank"],
        ["Plain web link", "https://example.org/plain", ""],
      ];
      const list = document.createElement("nav");
      list.id = "link-fixture";
      list.style = "position:fixed;top:40px;left:0;z-index:99999;background:white;display:grid";
      for (const [name, href, target] of links) {
        const a = document.createElement("a");
        a.textContent = name;
        a.href = href;
        if (target) a.target = target;
        list.append(a);
      }
      // The plain link must not take the page anywhere: only the interception is under test.
      list.addEventListener("click", (event) => {
        if (event.target.textContent === "Plain web link") event.preventDefault();
      });
      document.body.append(list);`);

    await session.click(await findByRole(session, "link", "New window web link"));
    await waitFor("the new-window link in the browser", () =>
      opened().includes("https://example.org/new-window?q=1"),
    );
    await session.execute(
      `document.querySelector("#link-fixture a:nth-child(2)")
         .dispatchEvent(new MouseEvent("click", { bubbles: true, cancelable: true, ctrlKey: true }));`,
    );
    await waitFor("the Ctrl-clicked link in the browser", () =>
      opened().includes("https://example.org/with-ctrl"),
    );
    for (const name of ["New window file link", "New window page link", "Plain web link"]) {
      await session.click(await findByRole(session, "link", name));
    }
    await sleep(1_000);
    expect(opened()).toEqual(["https://example.org/new-window?q=1", "https://example.org/with-ctrl"]);
    expect(new URL(await session.currentUrl()).protocol).toBe("vantoro:");
    expect(windowsOf(run.pid)).toEqual([await mainWindow(run.pid)]);
  });
});

describe("navigation", () => {
  test.each([
    ["a script assigning location", `location.href = "file:///etc/hostname";`],
    ["a link click", `const a = document.createElement("a"); a.href = "file:///etc/hostname";
      document.body.append(a); a.click();`],
    ["window.open", `window.open("file:///etc/hostname");`],
  ])("the window never leaves the app's origin (%s)", async (_, script) => {
    run = await startApp();
    const origin = new URL(await run.session.currentUrl()).protocol;
    await run.session.execute(script);
    await sleep(1_000);
    expect(new URL(await run.session.currentUrl()).protocol).toBe(origin);
    expect(await run.session.execute("return typeof window.__VANTORO_BRIDGE__")).toBe("object");
    expect(windowsOf(run.pid)).toEqual([await mainWindow(run.pid)]);
  });
});
