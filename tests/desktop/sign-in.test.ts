// Signing in with a provider in the real shell, end to end: the page makes the proof key,
// starts the loopback listener and would hand the start address to the browser; a plain HTTP
// client plays that browser on the reference service's stand-in provider page; the service sends
// it to the listener, whose message reaches the page; the page exchanges the code with its
// verifier and keeps the token, which the shell puts into the keyring. A full load of /home then
// finds the person signed in, and so does a restart; signing out takes the token off the keyring.
//
// The first test drives the bridge operations and service endpoints with page scripts (as the
// interface's sign-in and sign-out do) to follow the token through a restart and a sign-out.
// The next ones use the screens as a person does: the Google button, with a stand-in system
// browser that records the address it is asked to open, and the verify-email screen.
import {
  type AppRun,
  freshHome,
  keyringToken,
  pathOf,
  press,
  quitApp,
  standInBrowser,
  startApp,
  stopApp,
  waitFor,
  waitForPath,
} from "./lib/app";
import { SERVER, serviceUp } from "./lib/service";

type Outcome<T> = ({ ok: true } & T) | { ok: false; error: string };

/** In the page: the proof key and the listener, as the provider sign-in starts them. */
const START_ATTEMPT = `
const done = arguments[arguments.length - 1];
(async () => {
  const bridge = window.__VANTORO_BRIDGE__;
  const b64url = (bytes) => {
    let text = "";
    for (const byte of bytes) text += String.fromCharCode(byte);
    return btoa(text).replace(/\\+/g, "-").replace(/\\//g, "_").replace(/=+$/, "");
  };
  const verifier = b64url(crypto.getRandomValues(new Uint8Array(32)));
  const digest = await crypto.subtle.digest("SHA-256", new TextEncoder().encode(verifier));
  const challenge = b64url(new Uint8Array(digest));
  const attempt = { verifier, messages: [] };
  const onCallback = bridge.channel((message) => attempt.messages.push(message));
  const port = await bridge.invoke("start_sign_in_listener", { onCallback });
  window.__signInAttempt = attempt;
  done({ ok: true, port, challenge, verifierLength: verifier.length });
})().catch((error) => done({ ok: false, error: String(error) }));`;

/** In the page: wait for the listener's message, exchange the code, keep the token. */
const FINISH_ATTEMPT = `
const [server, done] = arguments;
(async () => {
  const attempt = window.__signInAttempt;
  const deadline = Date.now() + 20000;
  while (attempt.messages.length === 0) {
    if (Date.now() > deadline) return done({ ok: false, error: "no callback reached the page" });
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  const params = new URLSearchParams(attempt.messages[0]);
  if (params.has("error")) return done({ ok: false, error: "callback error " + params.get("error") });
  const response = await fetch(server + "/desktop-auth/exchange", {
    method: "POST",
    headers: { "content-type": "application/json" },
    body: JSON.stringify({ code: params.get("code"), verifier: attempt.verifier }),
  });
  const answer = await response.json().catch(() => null);
  if (!response.ok || !answer || typeof answer.token !== "string" || answer.token === "") {
    return done({ ok: false, error: "exchange answered " + response.status });
  }
  await window.__VANTORO_BRIDGE__.invoke("store.set", { key: "auth.bearerToken", value: answer.token });
  done({ ok: true, token: answer.token, messages: attempt.messages.length });
})().catch((error) => done({ ok: false, error: String(error) }));`;

/** In the page: the person's sign-out, as the interface does it. */
const SIGN_OUT = `
const [server, done] = arguments;
(async () => {
  const bridge = window.__VANTORO_BRIDGE__;
  const token = await bridge.invoke("store.get", { key: "auth.bearerToken" });
  const response = await fetch(server + "/api/auth/sign-out", {
    method: "POST",
    headers: { "content-type": "application/json", authorization: "Bearer " + token },
    body: "{}",
  });
  for (const key of ["session.snapshot", "auth.bearerToken", "query.cache"]) {
    await bridge.invoke("store.delete", { key });
  }
  done({ ok: true, status: response.status });
})().catch((error) => done({ ok: false, error: String(error) }));`;

/** The person the service sees behind `token`, or null. */
async function sessionEmail(token: string): Promise<string | null> {
  const response = await fetch(`${SERVER}/api/auth/get-session`, {
    headers: { authorization: `Bearer ${token}` },
  });
  const record = (await response.json()) as { user?: { email?: string } } | null;
  return record?.user?.email ?? null;
}

/** The address of the page that starts a Google sign-in for the listener on `port`. */
const startAddress = (port: number, challenge: string) =>
  `${SERVER}/desktop-auth/start?${new URLSearchParams({
    provider: "google",
    port: String(port),
    challenge,
  })}`;

/**
 * Plays the system browser on the service's stand-in provider page opened at `start`: creates
 * an account and follows the redirect to the listener on `port`.
 */
async function completeProviderPage(start: string, port: number, email: string) {
  const page = await fetch(start, { redirect: "manual" });
  expect(page.status).toBe(200);
  const cookie = page.headers
    .getSetCookie()
    .map((c) => c.split(";")[0])
    .join("; ");
  const html = await page.text();
  const csrf = /name="csrf" value="([^"]+)"/.exec(html)?.[1];
  const action = /<form method="post" action="([^"]+)"/.exec(html)?.[1];
  expect(csrf, "the provider page's form token").toBeTruthy();
  expect(action, "the provider page's form").toBeTruthy();

  const chosen = await fetch(new URL(action as string, SERVER), {
    method: "POST",
    headers: { cookie, "content-type": "application/x-www-form-urlencoded" },
    body: new URLSearchParams({
      csrf: csrf as string,
      action: "create",
      name: "Desktop Reader",
      email,
    }),
    redirect: "manual",
  });
  expect([302, 303]).toContain(chosen.status);
  const callback = chosen.headers.get("location") ?? "";
  expect(callback).toMatch(new RegExp(`^http://127\\.0\\.0\\.1:${port}/callback\\?code=`));

  // The browser follows the redirect to the shell's listener.
  const result = await fetch(callback);
  expect(result.status).toBe(200);
  expect(await result.text()).toContain("You're signed in");
}

let run: AppRun | undefined;
afterEach(async () => {
  await stopApp(run);
  run = undefined;
});

describe("provider sign-in in the desktop shell", () => {
  test("the token lands in the keyring, survives a restart and is gone after signing out", async () => {
    expect(await serviceUp(15_000), "the reference service is not answering").toBe(true);
    // The keyring is shared by every test of the run: a fresh home starts without a token in it.
    const home = freshHome();
    expect(keyringToken()).toBeNull();
    const email = `reader-${Date.now().toString(36)}@example.test`;
    run = await startApp(home);

    const started = (await run.session.executeAsync(START_ATTEMPT)) as Outcome<{
      port: number;
      challenge: string;
      verifierLength: number;
    }>;
    if (!started.ok) throw new Error(`starting the sign-in failed: ${started.error}`);
    expect(started.verifierLength).toBe(43);
    expect(started.challenge).toMatch(/^[A-Za-z0-9_-]{43}$/);

    await completeProviderPage(startAddress(started.port, started.challenge), started.port, email);

    const finished = (await run.session.executeAsync(FINISH_ATTEMPT, [SERVER])) as Outcome<{
      token: string;
      messages: number;
    }>;
    if (!finished.ok) throw new Error(`finishing the sign-in failed: ${finished.error}`);
    expect(finished.messages).toBe(1);
    const token = finished.token;
    await waitFor("the token in the keyring", () => keyringToken() === token, 10_000);
    expect(await sessionEmail(token)).toBe(email);

    // The interface loads afresh at /home and reads the token from the shell: the new account
    // has no username yet, so the guards send it on to choose one (a signed-out start would land
    // on /sign-in).
    await run.session.execute(`location.assign("/home")`);
    await waitFor("the signed-in guards to choose the next step", async () =>
      (await pathOf(run as AppRun)) === "/choose-username" ? true : undefined,
    );

    await quitApp(run);
    run = await startApp(home);
    await run.session.execute(`location.assign("/home")`);
    await waitFor("the restarted interface to be signed in", async () =>
      (await pathOf(run as AppRun)) === "/choose-username" ? true : undefined,
    );
    expect(keyringToken()).toBe(token);

    const signedOut = (await run.session.executeAsync(SIGN_OUT, [SERVER])) as Outcome<{
      status: number;
    }>;
    if (!signedOut.ok) throw new Error(`signing out failed: ${signedOut.error}`);
    expect(signedOut.status).toBe(200);
    await waitFor("the token to leave the keyring", () => keyringToken() === null, 10_000);
    expect(await sessionEmail(token)).toBeNull();

    await quitApp(run);
    run = await startApp(home);
    await run.session.execute(`location.assign("/home")`);
    await waitFor("the restarted interface to be signed out", async () =>
      (await pathOf(run as AppRun)) === "/sign-in" ? true : undefined,
    );
  });
});

/** The marker a full page load drops: set in the page, gone after the next load. */
const MARK = "window.__beforeLoad = true";
const marked = (run: AppRun) =>
  run.session.execute("return window.__beforeLoad === true") as Promise<boolean>;

describe("the sign-in screens in the desktop shell", () => {
  test("Google button → browser at the start page → callback → full load at /home, new session", async () => {
    expect(await serviceUp(15_000), "the reference service is not answering").toBe(true);
    const home = freshHome();
    const opened = standInBrowser(home);
    const email = `button-${Date.now().toString(36)}@example.test`;
    run = await startApp(home);
    await run.session.execute(`location.assign("/sign-in")`);
    await waitForPath(run, "/sign-in");
    await run.session.execute(MARK);

    await press(run.session, "button", "Sign in with Google");
    const [address] = await waitFor("the browser to be asked to open the start page", () => {
      const urls = opened();
      return urls.length > 0 ? urls : undefined;
    });
    const start = new URL(address as string);
    expect(start.origin).toBe(SERVER);
    expect(start.pathname).toBe("/desktop-auth/start");
    expect(start.searchParams.get("provider")).toBe("google");
    expect(start.searchParams.get("challenge")).toMatch(/^[A-Za-z0-9_-]{43}$/);
    const port = Number(start.searchParams.get("port"));
    expect(port).toBeGreaterThan(0);
    expect(keyringToken()).toBeNull();

    await completeProviderPage(start.href, port, email);

    // A full load at /home, after which the guards find the new account without a username.
    await waitFor("a full load that settles on /choose-username", async () =>
      !(await marked(run as AppRun)) && (await pathOf(run as AppRun)) === "/choose-username"
        ? true
        : undefined,
    );
    const token = await waitFor("the token in the keyring", () => keyringToken(), 10_000);
    expect(await sessionEmail(token)).toBe(email);
    expect(opened()).toHaveLength(1);
  });

  test("verify-email: continue only goes to /sign-in, without a browser or a sign-out", async () => {
    const home = freshHome();
    const opened = standInBrowser(home);
    run = await startApp(home);
    await run.session.execute(`location.assign("/verify-email?email=new%40example.test")`);
    await waitForPath(run, "/verify-email");
    await run.session.execute(MARK);
    // Continuing signs nobody out: the page asks the service for no sign-out.
    await run.session.execute(`
      const fetchBefore = window.fetch;
      window.__requested = [];
      window.fetch = (input, init) => {
        window.__requested.push(String(input instanceof Request ? input.url : input));
        return fetchBefore(input, init);
      };`);

    await press(run.session, "button", "I've verified, sign in");
    await waitForPath(run, "/sign-in");
    expect(await marked(run), "an in-page navigation, not a load").toBe(true);
    const requested = (await run.session.execute("return window.__requested")) as string[];
    expect(requested.filter((url) => url.includes("/sign-out"))).toEqual([]);
    // Give a stray browser launch time to show.
    await new Promise((resolve) => setTimeout(resolve, 500));
    expect(opened()).toEqual([]);
  });
});
