// What the reader saw stays on the device: a refetch that fails while the service is down
// keeps the loaded data in the device copy, a restart with the service still down shows it
// under the offline banner instead of an error, and once the service is back the banner goes
// and the screen refreshes without anyone acting.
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

interface SavedEntry {
  queryKey: unknown[];
  state: { data?: unknown; dataUpdatedAt: number; errorUpdatedAt: number };
}

/** The `settings.interests` entry of the query cache the shell has stored, if any. */
function storedInterests(run: AppRun): SavedEntry | undefined {
  try {
    const { json } = readStateFile(run, "vantoro.json");
    const cache = (json as Record<string, unknown>)["query.cache"];
    if (typeof cache !== "string") return undefined;
    const { clientState } = JSON.parse(cache) as { clientState: { queries: SavedEntry[] } };
    return clientState.queries.find(
      (entry) => JSON.stringify(entry.queryKey[0]) === JSON.stringify(["settings", "interests"]),
    );
  } catch {
    return undefined; // not written yet, or caught mid-write
  }
}
const holdsGenres = (entry: SavedEntry | undefined) =>
  JSON.stringify(entry?.state.data ?? "").includes("Historical");

describe("the device copy of loaded data", () => {
  test("keeps the interests through a failed refetch and a restart while the service is down, and comes back online by itself", async () => {
    // This test needs the reference service and a run that may stop and start it.
    expect(serviceControllable(), "run through scripts/test-desktop.sh, which controls the service").toBe(
      true,
    );
    expect(await serviceUp(10_000), "the reference service answers").toBe(true);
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
      () => holdsGenres(storedInterests(run as AppRun)),
      10_000,
    );

    await stopService();
    // Anything read after this instant was read after the service came back.
    let backFrom = 0;
    try {
      // Loaded again with the service down: the refetch of the interests fails (with its retry),
      // and the stored copy still holds them, now marked with that failure.
      const failedAfter = Date.now();
      await run.session.execute(`location.assign("/interests")`);
      await waitForPath(run, "/interests");
      const kept = await waitFor(
        "a stored copy written after the failed refetch, still holding the interests",
        () => {
          const entry = storedInterests(run as AppRun);
          const failed = entry !== undefined && entry.state.errorUpdatedAt >= failedAfter;
          return failed && holdsGenres(entry) ? entry : undefined;
        },
        20_000,
      );
      expect(kept.state.dataUpdatedAt).toBeLessThan(failedAfter);
      expect(await followed(run, "the genres kept on screen")).toEqual(before);
      expect(await waitFor("the offline banner", () => bannerShown(run as AppRun))).toBe(
        "You're offline. Showing what's already on this device.",
      );
      await quitApp(run);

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
      backFrom = Date.now();
      await startService();
    }

    // The service is back: without a click, the banner goes and the interests are read again.
    await waitFor("the offline banner to go", async () => (await bannerShown(run as AppRun)) === null, 30_000);
    await waitFor(
      "the interests read again from the service and stored",
      () => (storedInterests(run as AppRun)?.state.dataUpdatedAt ?? 0) >= backFrom,
      15_000,
    );
    expect(await followed(run, "the genres after coming back online")).toEqual(before);
  });
});
