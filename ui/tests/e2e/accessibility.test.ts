// Every screen of the interface passes the accessibility check (axe-core, no serious or critical
// violation) in light and dark, in English and in Arabic (right to left), in Chromium against
// the reference service. Each screen is opened as the kind of account that reaches it: signed
// out, with an unverified e-mail, without a username, without interests, or fully set up.
// The signed-in screens are read from the route files, so a screen added there is checked too;
// a screen that needs data gets a real id from the sample catalogue (params below).

import { readdirSync } from "node:fs";
import { resolve } from "node:path";
import type { Cookie, Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { expectAccessible } from "./a11y";
import { type Browser, e2eEnvironment, launchBrowser } from "./browser";
import { seededWork } from "./seeded";

const env = e2eEnvironment();
let browser: Browser;
let page: Page;

type Account = "signedOut" | "unverified" | "noUsername" | "noInterests" | "complete";
const cookies: Partial<Record<Account, Cookie[]>> = { signedOut: [] };

interface Variant {
  theme: "light" | "dark";
  language: "en" | "ar";
}
const variants: Variant[] = [
  { theme: "light", language: "en" },
  { theme: "dark", language: "en" },
  { theme: "light", language: "ar" },
  { theme: "dark", language: "ar" },
];

/** Calls the service from the interface's page, with its cookie. */
async function fromPage(path: string, body: unknown) {
  const answer = await page.evaluate(
    async ({ url, payload }) => {
      const response = await fetch(url, {
        method: "POST",
        credentials: "include",
        headers: { "content-type": "application/json" },
        body: JSON.stringify(payload),
      });
      return { status: response.status, text: await response.text() };
    },
    { url: `${env.serviceUrl}${path}`, payload: body },
  );
  expect(answer.status, `${path}: ${answer.text}`).toBe(200);
}

/** Opens the verification link the service "sent" to `email`. */
async function verify(email: string) {
  const outbox = (await (
    await fetch(`${env.serviceUrl}/dev/outbox`, { headers: { accept: "application/json" } })
  ).json()) as { messages: Array<{ to: string; link: string }> };
  const mail = outbox.messages.find((m) => m.to === email && m.link.includes("/verified"));
  if (!mail) throw new Error(`no verification mail for ${email}`);
  expect((await fetch(mail.link)).status).toBe(200);
}

/** A new account taken as far as `stage`; its session cookies are kept for the screens. */
async function account(stage: Exclude<Account, "signedOut">): Promise<Cookie[]> {
  await browser.context.clearCookies();
  await page.goto(`${env.appUrl}/__e2e/`);
  const email = `a11y-${stage.toLowerCase()}-${Date.now()}@example.com`;
  await fromPage("/api/auth/sign-up/email", {
    name: "Ada Okonkwo",
    email,
    password: "correct horse battery",
  });
  if (stage !== "unverified") await verify(email);
  if (stage === "noInterests" || stage === "complete") {
    await fromPage("/rpc/profile/setUsername", { json: { username: `a11y${Date.now()}` } });
  }
  if (stage === "complete") {
    await fromPage("/rpc/settings/setInterests", { json: { genres: ["Poetry", "Folktales"] } });
  }
  return browser.context.cookies();
}

let shown: { account: Account; variant: Variant } | null = null;

/**
 * Shows `path` as `who` in `variant`: a fresh load with the device's storage holding only the
 * theme, the language (and the finished introduction unless `introduction`), or, when the
 * account and variant are already loaded, a move inside the running interface as a link makes.
 */
async function show(who: Account, variant: Variant, path: string, landing = path.split("?")[0]) {
  if (shown?.account === who && shown.variant === variant) {
    await page.evaluate((target) => {
      window.history.pushState(null, "", target);
      window.dispatchEvent(new PopStateEvent("popstate"));
    }, path);
  } else {
    await browser.context.clearCookies();
    await browser.context.addCookies(cookies[who] ?? []);
    // From a page of the same origin that is not the interface, so nothing writes storage back.
    await page.goto(`${env.appUrl}/__e2e/`);
    await page.evaluate(
      ({ theme, language, introduced }) => {
        window.localStorage.clear();
        window.localStorage.setItem("ui-theme", theme);
        window.localStorage.setItem("app_language", language);
        if (introduced) window.localStorage.setItem("onboarding.complete", "true");
      },
      { ...variant, introduced: path !== "/onboarding" },
    );
    await page.goto(`${env.appUrl}${path}`);
    shown = { account: who, variant };
  }
  await page.waitForFunction(
    ({ expected, dir }) =>
      window.location.pathname === expected &&
      document.documentElement.dir === dir &&
      document.querySelector("#app h1, #app main, #app [role=dialog]") !== null,
    { expected: landing, dir: variant.language === "ar" ? "rtl" : "ltr" },
    { timeout: 20_000 },
  );
  await page.waitForLoadState("networkidle", { timeout: 5_000 }).catch(() => undefined);
  await page.waitForTimeout(150);
  expect(new URL(page.url()).pathname).toBe(landing);
}

/** The signed-in screens: one per route file, with ids from the sample catalogue. */
function signedInScreens(): string[] {
  const work = seededWork(env.dataDir);
  const params: Record<string, string> = {
    workId: work.id,
    chapterId: work.chapterIds[0] ?? "missing",
    username: "kofimensah",
    userId: "u-kofi",
    genre: "Poetry",
    tag: "reading",
    key: "new",
  };
  const dir = resolve(process.cwd(), "src/routes/_app");
  return readdirSync(dir)
    .filter((name) => name.endsWith(".tsx") && !name.includes(".test."))
    .map(
      (name) =>
        `/${name
          .replace(/\.tsx$/, "")
          .split(".")
          .map((part) => (part.startsWith("$") ? (params[part.slice(1)] ?? "sample") : part))
          .join("/")}`,
    )
    .sort();
}

const signedOutScreens: [string, Account][] = [
  ["/onboarding", "signedOut"],
  ["/sign-in", "signedOut"],
  ["/sign-up", "signedOut"],
  ["/forgot-password", "signedOut"],
  ["/get-app", "signedOut"],
  ["/verify-email", "unverified"],
  ["/choose-username", "noUsername"],
  ["/interests-onboarding", "noInterests"],
];

beforeAll(async () => {
  browser = await launchBrowser();
  page = await browser.context.newPage();
  for (const stage of ["unverified", "noUsername", "noInterests", "complete"] as const)
    cookies[stage] = await account(stage);
}, 120_000);

afterAll(async () => {
  await browser?.close();
});

const label = (variant: Variant) => `${variant.theme}, ${variant.language}`;

describe.each(variants)("$theme theme, $language", (variant) => {
  it.each(signedOutScreens)("%s (%s)", async (path, who) => {
    await show(who, variant, path);
    await expectAccessible(page, `${path} (${label(variant)})`);
  });

  it("every signed-in screen, with the rail", async () => {
    const failures: string[] = [];
    const screens = signedInScreens();
    expect(screens).toContain("/settings");
    for (const path of screens) {
      await show("complete", variant, path);
      await expectAccessible(page, `${path} (${label(variant)})`).catch((error: Error) =>
        failures.push(error.message),
      );
    }
    if (failures.length > 0) throw new Error(failures.join("\n\n"));
  });

  it.each([
    ["an unknown address", "/no-such-page"],
    ["a route that declares not found", "/collection/popular"],
    ["an unknown handle", "/u/nobody-has-this-handle"],
  ])("the not-found view for %s", async (_, path) => {
    await show("complete", variant, path);
    await expectAccessible(page, `${path} (${label(variant)})`);
  });

  it.each([
    ["the floating card", false, '[data-slot="policy-card"]'],
    ["the blocking dialog", true, "[role=dialog]"],
  ])("the policy gate: %s", async (_, blocking, selector) => {
    // The service's answer is replaced, so no real account is left with a policy to accept.
    await page.route(`${env.serviceUrl}/rpc/compliance/status`, async (route) => {
      if (route.request().method() !== "POST") return route.continue();
      const response = await route.fetch();
      const outstanding = ["privacy", "terms"].map((document) => ({ document, version: "a11y" }));
      return route.fulfill({ response, json: { json: { policies: { outstanding, blocking } } } });
    });
    try {
      shown = null;
      await show("complete", variant, "/home");
      await page.waitForSelector(selector, { state: "visible", timeout: 20_000 });
      await expectAccessible(page, `policy gate (${label(variant)})`);
    } finally {
      await page.unroute(`${env.serviceUrl}/rpc/compliance/status`);
      shown = null;
    }
  });
});
