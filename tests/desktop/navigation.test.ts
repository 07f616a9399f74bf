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
  typeInto,
  waitFor,
  waitForPath,
} from "./lib/app";

const SERVER = `http://127.0.0.1:${process.env.TEST_PORT ?? "18787"}`;
/** The reference service's sample account: verified, with a username and interests. */
const SAMPLE = {
  email: "kofi@example.org",
  password: process.env.VANTORO_SAMPLE_PASSWORD ?? "kofi-reads-stories",
};

async function serviceUp(): Promise<boolean> {
  try {
    return (await fetch(`${SERVER}/api/auth/get-session`)).ok;
  } catch {
    return false;
  }
}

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
  test("collapsed with its button stays collapsed after a restart", async (ctx) => {
    if (!(await serviceUp())) {
      ctx.skip(); // signing in needs the reference service
      return;
    }
    const home = freshHome();
    run = await startApp(home);
    await run.session.execute(`location.assign("/sign-in")`);
    await waitForPath(run, "/sign-in");
    await typeInto(run.session, "Email", SAMPLE.email);
    await typeInto(run.session, "Password", SAMPLE.password);
    await press(run.session, "button", "Sign in");
    await waitForPath(run, "/home");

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
