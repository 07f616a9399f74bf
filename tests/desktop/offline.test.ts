// What the reader saw stays on the device: after loading a screen, quitting, and starting the
// shell again while the service is down, the same screen shows the data from the device under
// the offline banner instead of an error.
import {
  type AppRun,
  freshHome,
  quitApp,
  readStateFile,
  startApp,
  stopApp,
  waitFor,
  waitForPath,
} from "./lib/app";
import {
  serviceControllable,
  serviceUp,
  signInAsSampleReader,
  startService,
  stopService,
} from "./lib/service";

/** The genres the reference service's sample reader follows. */
const SAMPLE_FOLLOWS = ["Literary", "Mystery", "Historical", "Science"];

/** The names of the followed genres the interests view shows, once it shows any, in its order. */
const followed = (run: AppRun, what: string) =>
  waitFor(what, async () => {
    const names = (await run.session.execute(
      `return [...document.querySelectorAll('button[aria-pressed="true"]')]
         .map((b) => b.textContent.trim())`,
    )) as string[];
    return names.length > 0 ? names : undefined;
  });
const sorted = (names: string[]) => [...names].sort();

const bannerShown = (run: AppRun) =>
  run.session.execute(
    `const banner = document.querySelector('[data-slot="offline-banner"]');
     return banner !== null && banner.getClientRects().length > 0 ? banner.textContent.trim() : null`,
  ) as Promise<string | null>;

let run: AppRun | undefined;
afterEach(async () => {
  await stopApp(run);
  run = undefined;
});
// Whatever happened, the next tests find the service running.
afterAll(async () => {
  if (serviceControllable()) await startService();
});

describe("the device copy of loaded data", () => {
  test("a restart with the service stopped shows the interests loaded before, under the offline banner", async (ctx) => {
    if (!(await serviceUp()) || !serviceControllable()) {
      ctx.skip(); // needs the reference service, and a run that may stop it
      return;
    }
    const home = freshHome();
    run = await startApp(home);
    await signInAsSampleReader(run);

    await run.session.execute(`location.assign("/interests")`);
    await waitForPath(run, "/interests");
    const before = await followed(run, "the genres from the service");
    expect(sorted(before)).toEqual(sorted(SAMPLE_FOLLOWS));
    expect(await bannerShown(run)).toBeNull();

    // The cache is written to the shell's store shortly after it changes.
    await waitFor(
      "the loaded interests in the stored query cache",
      () => {
        try {
          const { json } = readStateFile(run as AppRun, "vantoro.json");
          const cache = (json as Record<string, unknown>)["query.cache"];
          const text = typeof cache === "string" ? cache : JSON.stringify(cache ?? "");
          return text.includes("settings") && text.includes("Historical");
        } catch {
          return false; // not written yet, or caught mid-write
        }
      },
      10_000,
    );
    await quitApp(run);

    await stopService();
    try {
      run = await startApp(home);
      await run.session.execute(`location.assign("/interests")`);
      await waitForPath(run, "/interests");
      expect(await followed(run, "the genres from the device")).toEqual(before);
      expect(await waitFor("the offline banner", () => bannerShown(run as AppRun))).toBe(
        "You're offline. Showing what's already on this device.",
      );
      expect(
        await run.session.execute(`return document.querySelector('[data-slot="load-error"]') === null`),
      ).toBe(true);
    } finally {
      await startService();
    }
  });
});
