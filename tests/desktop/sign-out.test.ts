// Signing out in the real shell while the keyring does not answer: the token cannot be deleted
// from it, and the service cannot be told either (it is stopped, so the session stays valid
// there). When the service comes back in the same run, the page is still signed out (the webview
// kept no cookie of the session). The next start, with keyring and service back, must still be
// signed out: the sign-out left a mark in the store, the token the keyring kept is never used,
// and its delete is tried again (and now works).
import {
  type AppRun,
  call,
  findByRole,
  freshHome,
  keyringToken,
  pathOf,
  press,
  quitApp,
  startApp,
  stopApp,
  waitFor,
  waitForPath,
} from "./lib/app";
import { freezeKeyring, restartKeyring } from "./lib/keyring";
import {
  SAMPLE_READER,
  SERVER,
  serviceUp,
  signInAsSampleReader,
  startService,
  stopService,
} from "./lib/service";

/** The person the service sees behind `token`, or null. */
async function sessionEmail(token: string): Promise<string | null> {
  const response = await fetch(`${SERVER}/api/auth/get-session`, {
    headers: { authorization: `Bearer ${token}` },
  });
  const record = (await response.json()) as { user?: { email?: string } } | null;
  return record?.user?.email ?? null;
}

let run: AppRun | undefined;
afterEach(async () => {
  await stopApp(run);
  run = undefined;
  // Whatever happened, the next test finds the keyring and the service answering.
  await restartKeyring();
  await startService();
});

describe("signing out in the desktop shell", () => {
  test("a token the keyring could not delete does not sign the reader back in at the next start", async () => {
    if (!(await serviceUp(15_000))) throw new Error("the reference service is not running");
    const home = freshHome();
    run = await startApp(home);
    await signInAsSampleReader(run);
    const token = await waitFor("the token in the keyring", () => keyringToken(), 10_000);
    await press(run.session, "link", "Settings");
    await waitForPath(run, "/settings");

    // Neither the keyring nor the service answers while the reader signs out.
    await stopService();
    freezeKeyring();
    await press(run.session, "button", "Sign Out");
    await waitForPath(run, "/sign-in", 30_000);
    expect(await call(run.session, "store.get", { key: "auth.signOutPending" })).toBe(true);

    // The service is back while the app still runs: a fresh load of sign-in asks it who is
    // signed in, carrying no token, and the answer is nobody.
    await startService();
    await run.session.execute(`location.assign("/sign-in")`);
    await findByRole(run.session, "textbox", "Email");
    await new Promise((resolve) => setTimeout(resolve, 1_000));
    expect(await pathOf(run)).toBe("/sign-in");
    await quitApp(run);

    // Both come back: the keyring still holds the token, and the service still takes it.
    await restartKeyring();
    await startService();
    expect(keyringToken()).toBe(token);
    expect(await sessionEmail(token as string)).toBe(SAMPLE_READER.email);

    run = await startApp(home);
    await run.session.execute(`location.assign("/home")`);
    await waitForPath(run, "/sign-in");
    // The start deleted the token again, and with that the mark.
    await waitFor("the token to leave the keyring", () => keyringToken() === null, 15_000);
    expect((await call(run.session, "store.get", { key: "auth.signOutPending" })) ?? null).toBeNull();
  });
});
