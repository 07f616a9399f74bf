// The navigation rail in the real shell: the reader's choice to collapse it is kept in the
// page's own storage and holds after the shell is quit and started again with the same home.
import {
  type AppRun,
  findByRole,
  freshHome,
  press,
  quitApp,
  startApp,
  stopApp,
  waitFor,
  waitForPath,
} from "./lib/app";
import { serviceUp, signInAsSampleReader } from "./lib/service";

/** The rail's expanded state once the signed-in layout shows it. */
const railExpanded = (run: AppRun) =>
  waitFor("the navigation rail", () =>
    run.session.execute(
      `return document.querySelector('[data-slot="nav-rail"]')?.getAttribute("data-expanded") ?? null`,
    ),
  );

const innerWidth = (run: AppRun) => run.session.execute("return window.innerWidth") as Promise<number>;

let run: AppRun | undefined;
afterEach(async () => {
  await stopApp(run);
  run = undefined;
});

describe("the navigation rail in the desktop shell", () => {
  test("collapsed with its button stays collapsed after a restart", async () => {
    // Signing in needs the reference service: without it the case fails, it does not skip.
    expect(await serviceUp(), "the reference service is not answering").toBe(true);
    const home = freshHome();
    run = await startApp(home);
    await signInAsSampleReader(run);

    // The window is wide, so without a stored choice the rail starts expanded.
    expect(await innerWidth(run)).toBeGreaterThanOrEqual(1100);
    expect(await railExpanded(run)).toBe("true");
    await press(run.session, "button", "Collapse sidebar");
    await waitFor("the rail to collapse", async () => (await railExpanded(run as AppRun)) === "false");

    await quitApp(run);
    run = await startApp(home);
    await run.session.execute(`location.assign("/home")`);
    await waitForPath(run, "/home");
    // Still wide: only the kept choice can collapse the rail.
    expect(await innerWidth(run)).toBeGreaterThanOrEqual(1100);
    expect(await railExpanded(run)).toBe("false");
    // The collapsed rail offers to expand again.
    await findByRole(run.session, "button", "Expand sidebar");
  });
});
