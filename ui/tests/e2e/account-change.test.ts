// A change of account in one browser, in Chromium against the reference service: reader A signs
// in and loads screens; A's session ends on the service (signed out from elsewhere); the next
// start lands on sign-in with nothing of A's left in storage; reader B signs in and never sees
// A's data, online or offline (the offline start is served the page's own files, as the desktop
// shell serves them from the executable, and cannot reach the service).

import { execFileSync } from "node:child_process";
import type { BrowserContext } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { type Browser, e2eEnvironment, launchBrowser } from "./browser";
import {
  acceptOutstandingPolicies,
  freshPage,
  SAMPLE_READER,
  SECOND_SAMPLE_READER,
  serviceSession,
  settle,
  signIn,
} from "./pages";
import { findDatabase } from "./seeded";

const env = e2eEnvironment();
const A = SAMPLE_READER;
const B = SECOND_SAMPLE_READER;
let browser: Browser;

/** One column of the service's database for the reader with `email`. */
function readerColumn(email: string, sql: string): string[] {
  if (!/^[\w.@-]+$/.test(email)) throw new Error(`unexpected e-mail ${email}`);
  const out = execFileSync(
    "sqlite3",
    [
      "-readonly",
      "-json",
      findDatabase(env.dataDir),
      sql.replace("$user", `(SELECT id FROM users WHERE email = '${email}')`),
    ],
    { encoding: "utf8" },
  );
  const rows = out.trim() === "" ? [] : (JSON.parse(out) as Record<string, string>[]);
  return rows.map((row) => Object.values(row)[0] as string);
}
const interestsOf = (email: string) =>
  readerColumn(email, "SELECT genre FROM user_interests WHERE user_id = $user ORDER BY position");
const nameOf = (email: string) =>
  readerColumn(email, "SELECT name FROM users WHERE id = $user")[0] ?? "";

/** Accepts whatever policy versions other test files published, so no policy dialog shows. */
async function acceptPoliciesOf(reader: { email: string; password: string }) {
  const cookie = await serviceSession(env, reader);
  await acceptOutstandingPolicies(env, cookie);
  await fetch(`${env.serviceUrl}/api/auth/sign-out`, { method: "POST", headers: { cookie } });
}

/** The person the service sees behind `cookie`, or null. */
async function sessionEmail(cookie: string): Promise<string | null> {
  const response = await fetch(`${env.serviceUrl}/api/auth/get-session`, { headers: { cookie } });
  const record = (await response.json()) as { user?: { email?: string } } | null;
  return record?.user?.email ?? null;
}

/** What the page has stored under the session's keys. */
const storedSession = (page: import("playwright-core").Page) =>
  page.evaluate(() => ({
    snapshot: window.localStorage.getItem("session.snapshot"),
    cache: window.localStorage.getItem("query.cache"),
  }));

/**
 * In every document of `context`: reports A's name anywhere on the page, and any of A's own
 * genres shown as followed, through the binding `__sawReaderA`.
 */
async function watchForReaderA(context: BrowserContext, name: string, genres: string[]) {
  await context.addInitScript(
    ({ name, genres }) => {
      const report = (what: string) =>
        (window as unknown as { __sawReaderA?: (what: string) => void }).__sawReaderA?.(what);
      const check = () => {
        if (document.body?.textContent?.includes(name)) report(`name on ${location.pathname}`);
        for (const chip of document.querySelectorAll('[aria-pressed="true"]')) {
          const text = chip.textContent?.trim() ?? "";
          if (genres.includes(text)) report(`followed ${text} on ${location.pathname}`);
        }
      };
      new MutationObserver(check).observe(document, {
        subtree: true,
        childList: true,
        characterData: true,
        attributes: true,
      });
    },
    { name, genres },
  );
}

beforeAll(async () => {
  browser = await launchBrowser();
  await acceptPoliciesOf(A);
  await acceptPoliciesOf(B);
});

afterAll(async () => {
  await browser?.close();
});

describe("change of account in one browser", () => {
  it("A's ended session leaves nothing behind, and B never sees A's data, online or offline", async () => {
    const genresOfA = interestsOf(A.email);
    const genresOfB = interestsOf(B.email);
    const onlyA = genresOfA.filter((genre) => !genresOfB.includes(genre));
    const nameOfA = nameOf(A.email);
    const nameOfB = nameOf(B.email);
    const [genreOfA] = onlyA;
    const [genreOfB] = genresOfB;
    if (!genreOfA || !genreOfB) throw new Error("A must follow a genre that B does not, B any");
    expect(nameOfA).not.toBe("");

    const seen: string[] = [];
    let watching = false;
    await browser.context.exposeBinding("__sawReaderA", (_source, what: string) => {
      if (watching) seen.push(what);
    });
    await watchForReaderA(browser.context, nameOfA, onlyA);

    // A signs in and loads the interests screen; the device keeps A's snapshot and cache.
    const page = await freshPage(browser.context, env.appUrl);
    await page.evaluate(() => window.localStorage.setItem("onboarding.complete", "true"));
    await page.goto(`${env.appUrl}/sign-in`);
    await settle(page, "/sign-in");
    await signIn(page, A.email, A.password);
    await settle(page, "/home");
    await page.goto(`${env.appUrl}/interests`);
    await settle(page, "/interests");
    await page.getByRole("button", { name: genreOfA, pressed: true }).waitFor();
    await page.waitForFunction(
      (genre) => (window.localStorage.getItem("query.cache") ?? "").includes(genre),
      genreOfA,
    );
    const before = await storedSession(page);
    expect(before.snapshot).toContain(A.email);

    // A signs out from elsewhere: the service ends the session this browser's cookie carries.
    const cookie = (await browser.context.cookies(env.serviceUrl))
      .map((c) => `${c.name}=${c.value}`)
      .join("; ");
    expect(await sessionEmail(cookie)).toBe(A.email);
    const ended = await fetch(`${env.serviceUrl}/api/auth/sign-out`, {
      method: "POST",
      headers: { cookie, "content-type": "application/json" },
      body: "{}",
    });
    expect(ended.status).toBe(200);
    expect(await sessionEmail(cookie)).toBeNull();

    // The app starts again: sign-in, and nothing of A's on the device.
    watching = true;
    await page.goto(`${env.appUrl}/home`);
    await settle(page, "/sign-in");
    await expect.poll(() => storedSession(page)).toEqual({ snapshot: null, cache: null });

    // B signs in and sees B's own interests and name.
    await signIn(page, B.email, B.password);
    await settle(page, "/home");
    await page.getByRole("link", { name: new RegExp(nameOfB) }).waitFor();
    await page.goto(`${env.appUrl}/interests`);
    await settle(page, "/interests");
    for (const genre of genresOfB) {
      await page.getByRole("button", { name: genre, pressed: true }).waitFor();
    }
    await page.waitForFunction(
      (genre) => (window.localStorage.getItem("query.cache") ?? "").includes(genre),
      genreOfB,
    );
    expect((await storedSession(page)).snapshot).toContain(B.email);
    await page.close();

    // Offline: the device's snapshot and cache are B's alone.
    const offline = await browser.context.newPage();
    await offline.addInitScript(() => {
      Object.defineProperty(Navigator.prototype, "onLine", { get: () => false });
    });
    await offline.route(`${env.serviceUrl}/**`, (route) => route.abort("internetdisconnected"));
    await offline.goto(`${env.appUrl}/interests`);
    await settle(offline, "/interests");
    await offline.getByText("You're offline. Showing what's already on this device.").waitFor();
    for (const genre of genresOfB) {
      await offline.getByRole("button", { name: genre, pressed: true }).waitFor();
    }
    await offline.getByRole("link", { name: new RegExp(nameOfB) }).waitFor();
    // Give a late render of anything of A's the time to show.
    await offline.waitForTimeout(500);
    await offline.close();

    expect(seen).toEqual([]);
  });
});
