// The mouse's back and forward buttons (X buttons 8 and 9) in the real shell: one press moves
// the interface's history by exactly one entry, whoever else (the web view) sees the button.
import {
  type AppRun,
  geometry,
  mainWindow,
  pathOf,
  startApp,
  stopApp,
  waitFor,
  waitForPath,
  xdotool,
} from "./lib/app";
import { sleep } from "./lib/launch.mjs";

let run: AppRun | undefined;
afterEach(async () => {
  await stopApp(run);
  run = undefined;
});

/** Follows the in-app link to `href` with a real click, as a person does. */
async function follow(r: AppRun, href: string) {
  const link = await waitFor(`a link to ${href} on ${await pathOf(r)}`, () =>
    r.session.execute(
      `return [...document.querySelectorAll("a[href]")].find(
         (a) => a.getAttribute("href") === arguments[0] && a.getClientRects().length > 0) ?? null;`,
      [href],
    ) as Promise<Record<string, string> | null>,
  );
  await r.session.click(Object.values(link)[0] as string);
  await waitForPath(r, href);
}

/**
 * Presses and releases X button `button` over the page (below the title bar), then waits until
 * the path changes and a little longer, so that a second step would be seen too.
 */
async function pressButton(r: AppRun, button: "8" | "9") {
  const before = await pathOf(r);
  const g = geometry(await mainWindow(r.pid));
  xdotool("mousemove", String(g.x + Math.round(g.width / 2)), String(g.y + 300));
  xdotool("click", button);
  // A step back to another page load may leave the page briefly unreadable: that is no path.
  const path = () => pathOf(r).catch(() => before);
  const deadline = Date.now() + 10_000;
  while ((await path()) === before && Date.now() < deadline) await sleep(100);
  await sleep(1500);
  return pathOf(r);
}

describe("mouse back and forward buttons in the shell", () => {
  test("one press of back or forward moves exactly one history entry", async () => {
    run = await startApp();
    // Three entries after the first screen: two page loads, then an in-app link (the sign-in
    // screen's own footer links replace their entry, so they add none). A move of two entries
    // would show another path than a move of one, across page loads and within one page.
    for (const path of ["/sign-up", "/sign-in"]) {
      await run.session.execute(`location.assign(arguments[0])`, [path]);
      await waitForPath(run, path);
    }
    await follow(run, "/forgot-password");

    expect(await pressButton(run, "8")).toBe("/sign-in");
    expect(await pressButton(run, "8")).toBe("/sign-up");
    expect(await pressButton(run, "9")).toBe("/sign-in");
    expect(await pressButton(run, "9")).toBe("/forgot-password");
  });
});
