// The main window as the window manager and the user see it: first placement, frame,
// minimum size, the interface's title bar, and placement kept across restarts.
import { spawn } from "node:child_process";
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import {
  type AppRun,
  call,
  freshHome,
  geometry,
  IDENTIFIER,
  mainWindow,
  property,
  quitApp,
  readStateFile,
  startApp,
  stopApp,
  waitFor,
  waitForGeometry,
  windowName,
  windowsOf,
  xdotool,
} from "./lib/app";
import { sleep, waitForExit } from "./lib/launch.mjs";

const SCREEN = { width: 1920, height: 1080 };
const FIRST = { width: 1280, height: 820 };
const CENTRED = {
  x: (SCREEN.width - FIRST.width) / 2,
  y: (SCREEN.height - FIRST.height) / 2,
  ...FIRST,
};

let run: AppRun | undefined;
afterEach(async () => {
  await stopApp(run);
  run = undefined;
});

/** The flags and decorations fields of a window's _MOTIF_WM_HINTS. */
function motifHints(window: string) {
  const values = property(window, "_MOTIF_WM_HINTS")
    .replace(/^[^=]*=/, "")
    .split(",")
    .map((v) => Number.parseInt(v.trim(), 16));
  return { flags: values[0] ?? 0, decorations: values[2] ?? -1 };
}

/** The title bar buttons by accessible name, and the box of the bar that holds them. */
function titleBar(r: AppRun) {
  return r.session.execute(`
    const named = (name) => [...document.querySelectorAll("button")].find(
      (b) => b.getAttribute("aria-label") === name || b.title === name || b.textContent.trim() === name);
    const buttons = { minimize: named("Minimize"), maximize: named("Maximize"),
                      restore: named("Restore"), close: named("Close") };
    const present = Object.values(buttons).filter(Boolean);
    let bar = present[0] ? present[0].parentElement : null;
    while (bar && !present.every((b) => bar.contains(b))) bar = bar.parentElement;
    // Widen to the whole bar: the outermost ancestor of the same height.
    const height = (el) => el.getBoundingClientRect().height;
    while (bar && bar.parentElement && bar.parentElement !== document.body &&
           height(bar.parentElement) === height(bar)) bar = bar.parentElement;
    const box = (el) => { if (!el) return null; const r = el.getBoundingClientRect();
      return { x: r.x, y: r.y, width: r.width, height: r.height }; };
    return {
      shell: document.documentElement.dataset.shell ?? null,
      viewport: { width: innerWidth, height: innerHeight },
      bar: box(bar),
      minimize: box(buttons.minimize), maximize: box(buttons.maximize),
      restore: box(buttons.restore), close: box(buttons.close),
    };`) as Promise<{
    shell: string | null;
    viewport: { width: number; height: number };
    bar: { x: number; y: number; width: number; height: number } | null;
    minimize: object | null;
    maximize: object | null;
    restore: object | null;
    close: object | null;
  }>;
}

/**
 * Clicks a title bar button with the real pointer. (A WebDriver click waits for the page to
 * render again, which a minimized window never does.)
 */
async function clickButton(r: AppRun, name: string) {
  const box = (await r.session.execute(
    `const r = document.querySelector(arguments[0]).getBoundingClientRect();
     return { x: r.x + r.width / 2, y: r.y + r.height / 2 };`,
    [`button[aria-label="${name}"]`],
  )) as { x: number; y: number };
  const g = geometry(await mainWindow(r.pid));
  xdotool("mousemove", String(Math.round(g.x + box.x)), String(Math.round(g.y + box.y)));
  xdotool("click", "1");
}

describe("first start", () => {
  test("opens one undecorated window titled Vantoro at 1280 × 820, centred on the screen", async () => {
    run = await startApp();
    const window = await mainWindow(run.pid);
    expect(windowName(window)).toBe("Vantoro");
    expect(await waitForGeometry(window, "the centred first placement", (g) => g.width === FIRST.width)).toEqual(
      CENTRED,
    );
    // No window-manager frame: the client asks for no decorations and openbox draws none.
    const motif = motifHints(window);
    expect(motif.flags & 2).toBe(2); // the decorations field is in use…
    expect(motif.decorations).toBe(0); // …and asks for none
    expect(property(window, "_NET_FRAME_EXTENTS")).toMatch(/=\s*0, 0, 0, 0$/);
    expect(await call(run.session, "window.is_decorated")).toBe(false);
    expect(await call(run.session, "window.title")).toBe("Vantoro");
  });

  test("the interface runs in desktop mode under a 32-pixel title bar across the top", async () => {
    run = await startApp();
    const bar = await titleBar(run);
    expect(bar.shell).toBe("desktop");
    expect(bar.minimize).not.toBeNull();
    expect(bar.maximize).not.toBeNull();
    expect(bar.close).not.toBeNull();
    expect(bar.bar).toEqual({ x: 0, y: 0, width: bar.viewport.width, height: 32 });
    expect(bar.viewport).toEqual(FIRST);
  });

  test("a second process started meanwhile opens its own window", async () => {
    const home = freshHome();
    run = await startApp(home);
    // WebKitWebDriver drives one browser per session: the second process is started directly.
    const second = spawn(process.env.VANTORO_BINARY as string, [], {
      env: {
        ...process.env,
        XDG_DATA_HOME: join(home, "data"),
        XDG_CONFIG_HOME: join(home, "config"),
        XDG_CACHE_HOME: join(home, "cache"),
      },
      stdio: "ignore",
    });
    try {
      const pid = second.pid as number;
      const window = await waitFor("the second window", () => windowsOf(pid)[0]);
      expect(windowName(window)).toBe("Vantoro");
      expect(windowsOf(run.pid)).toHaveLength(1);
    } finally {
      second.kill("SIGTERM");
      if (!(await waitForExit(second.pid as number, 5_000))) second.kill("SIGKILL");
    }
  });
});

describe("minimum size", () => {
  test("the window never gets smaller than 800 × 560", async () => {
    run = await startApp();
    const window = await mainWindow(run.pid);
    expect(property(window, "WM_NORMAL_HINTS")).toMatch(/program specified minimum size: 800 by 560/);

    // Through the window manager, as a user dragging an edge would.
    xdotool("windowsize", window, "600", "400");
    await waitForGeometry(window, "the resize request to settle", (g) => g.width < FIRST.width);
    const g = geometry(window);
    expect({ width: g.width, height: g.height }).toEqual({ width: 800, height: 560 });

    // Through the webview's own window rectangle.
    await run.session.setWindowRect({ width: 500, height: 300 });
    const rect = await run.session.windowRect();
    expect(rect.width).toBeGreaterThanOrEqual(800);
    expect(rect.height).toBeGreaterThanOrEqual(560);
  });
});

describe("title bar buttons", () => {
  test("maximize fills the screen and turns into restore, which brings the window back", async () => {
    run = await startApp();
    const window = await mainWindow(run.pid);
    await waitForGeometry(window, "the first placement", (g) => g.width === FIRST.width);

    await clickButton(run, "Maximize");
    await waitForGeometry(window, "a maximized window", (g) => g.width === SCREEN.width && g.height === SCREEN.height);
    expect(await waitFor("is_maximized", () => call((run as AppRun).session, "window.is_maximized"))).toBe(true);
    const bar = await waitFor("the restore button", async () => {
      const b = await titleBar(run as AppRun);
      return b.restore ? b : undefined;
    });
    expect(bar.maximize).toBeNull();

    await clickButton(run, "Restore");
    expect(await waitForGeometry(window, "the restored window", (g) => g.width === FIRST.width)).toEqual(CENTRED);
    await waitFor("the maximize button again", async () => (await titleBar(run as AppRun)).maximize);
    expect(await call(run.session, "window.is_maximized")).toBe(false);
  });

  test("minimize hides the window", async () => {
    run = await startApp();
    const window = await mainWindow(run.pid);
    await clickButton(run, "Minimize");
    await waitFor("the window to be iconified", () => property(window, "WM_STATE").includes("Iconic"));
    expect(windowsOf(run.pid)).toHaveLength(0);
  });

  test("dragging the bar moves the window; a double click maximizes it", async () => {
    run = await startApp();
    const window = await mainWindow(run.pid);
    const start = await waitForGeometry(window, "the first placement", (g) => g.width === FIRST.width);
    // The press reaches the page, which asks the shell to start the move: the bar must be
    // there, and the button held (as a person holds it) until the move has begun. Just after
    // start the page may take a while to handle the press (software rendering on a small
    // machine), so the test notes when the page has seen it and only then moves.
    await waitFor("the title bar", async () => (await titleBar(run as AppRun)).maximize);
    await run.session.execute(
      `window.__barPressed = false;
       document.querySelector("[data-title-bar]").addEventListener(
         "pointerdown", () => { window.__barPressed = true; }, { once: true });`,
    );
    // A real pointer on the X server: press in the middle of the bar, move, release.
    const grabX = start.x + 400;
    const grabY = start.y + 16;
    xdotool("mousemove", String(grabX), String(grabY));
    xdotool("mousedown", "1");
    await waitFor("the page to see the press", () =>
      (run as AppRun).session.execute("return window.__barPressed === true"),
    );
    await sleep(500);
    for (const step of [20, 60, 100]) {
      xdotool("mousemove", String(grabX + step), String(grabY + step / 2));
      await sleep(100);
    }
    xdotool("mouseup", "1");
    // Let the window manager finish the move before reading the placement.
    await sleep(1500);
    const moved = await waitForGeometry(window, "the dragged window", (g) => g.x === start.x + 100);
    expect(moved).toEqual({ ...start, x: start.x + 100, y: start.y + 50 });

    xdotool("mousemove", String(moved.x + 400), String(moved.y + 16));
    xdotool("click", "--repeat", "2", "--delay", "80", "1");
    await waitForGeometry(window, "a maximized window", (g) => g.width === SCREEN.width);
    expect(await call(run.session, "window.is_maximized")).toBe(true);
  });
});

describe("placement across restarts", () => {
  test("a moved and resized window reopens at the same place and size", async () => {
    const home = freshHome();
    run = await startApp(home);
    const window = await mainWindow(run.pid);
    xdotool("windowsize", window, "1000", "700");
    xdotool("windowmove", window, "150", "90");
    const placed = await waitForGeometry(
      window,
      "the new placement",
      (g) => g.width === 1000 && g.height === 700 && g.x === 150 && g.y === 90,
    );
    await quitApp(run);

    const { text, json } = readStateFile(run, ".window-state.json");
    expect(text).toContain("\n"); // pretty-printed
    expect(json).toEqual({
      main: expect.objectContaining({
        width: 1000,
        height: 700,
        x: 150,
        y: 90,
        maximized: false,
        visible: true,
        decorated: false,
        fullscreen: false,
      }),
    });
    const main = (json as { main: Record<string, unknown> }).main;
    expect(Object.keys(main).sort()).toEqual(
      ["decorated", "fullscreen", "height", "maximized", "prev_x", "prev_y", "visible", "width", "x", "y"],
    );

    run = await startApp(home);
    const reopened = await mainWindow(run.pid);
    expect(await waitForGeometry(reopened, "the restored placement", (g) => g.width === 1000)).toEqual(placed);
  });

  test("a window closed while maximized reopens maximized", async () => {
    const home = freshHome();
    run = await startApp(home);
    const window = await mainWindow(run.pid);
    await call(run.session, "window.toggle_maximize");
    await waitForGeometry(window, "a maximized window", (g) => g.width === SCREEN.width);
    await quitApp(run);
    expect(readStateFile(run, ".window-state.json").json).toMatchObject({ main: { maximized: true } });

    run = await startApp(home);
    const reopened = await mainWindow(run.pid);
    await waitForGeometry(reopened, "a maximized window", (g) => g.width === SCREEN.width && g.height === SCREEN.height);
    expect(await call(run.session, "window.is_maximized")).toBe(true);
    await waitFor("the title bar to offer Restore", async () => (await titleBar(run as AppRun)).restore);
  });

  test.each([
    // A monitor to the right that has been unplugged: the saved size fits the screen and stays.
    ["on a monitor that is gone", { x: 2300, y: 200, width: 1000, height: 700 }, { width: 1000, height: 700 }],
    // Far beyond the top-left, larger than the screen: the first-start size.
    ["far off screen and larger than it", { x: -5000, y: -4000, width: 2400, height: 1300 }, FIRST],
  ])("a saved placement %s opens centred on the screen", async (_, saved, size) => {
    const home = freshHome();
    const stateDir = join(home, "data", IDENTIFIER);
    mkdirSync(stateDir, { recursive: true });
    const main = { ...saved, prev_x: saved.x, prev_y: saved.y, maximized: false, visible: true, decorated: false };
    writeFileSync(join(stateDir, ".window-state.json"), JSON.stringify({ main: { ...main, fullscreen: false } }));
    run = await startApp(home);
    const window = await mainWindow(run.pid);
    const centred = {
      x: (SCREEN.width - size.width) / 2,
      y: (SCREEN.height - size.height) / 2,
      ...size,
    };
    expect(await waitForGeometry(window, "the centred placement", (g) => g.width === size.width)).toEqual(centred);

    // Quitting keeps where the window really was, not the unusable position it was given.
    await quitApp(run);
    expect(readStateFile(run, ".window-state.json").json).toMatchObject({
      main: { x: centred.x, y: centred.y, width: size.width, height: size.height },
    });
  });

  test.each([
    ["not JSON at all", "this is not json"],
    ["cut off mid-write", '{\n  "main": {\n    "width": 1000,\n    "hei'],
    ["fields of the wrong type", '{"main":{"width":"wide","height":null,"x":[],"y":{},"maximized":"yes"}}'],
    ["an empty file", ""],
  ])("an unusable .window-state.json (%s) is ignored: first-start placement", async (_, content) => {
    const home = freshHome();
    const stateDir = join(home, "data", IDENTIFIER);
    mkdirSync(stateDir, { recursive: true });
    writeFileSync(join(stateDir, ".window-state.json"), content);
    writeFileSync(join(stateDir, "vantoro.json"), content);
    run = await startApp(home);
    const window = await mainWindow(run.pid);
    expect(await waitForGeometry(window, "the first placement", (g) => g.width === FIRST.width)).toEqual(CENTRED);
    expect(await call(run.session, "store.get", { key: "app_language" })).toBeNull();
  });
});
