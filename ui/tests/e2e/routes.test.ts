// Where the route guards send a person, in Chromium against the reference service: the built
// interface in a browser, the session carried by the service's cookie.

import type { Page } from "playwright-core";
import { afterAll, beforeAll, beforeEach, describe, expect, it } from "vitest";
import { type Browser, e2eEnvironment, launchBrowser } from "./browser";
import { serviceOffers } from "./pages";

const env = e2eEnvironment();
let browser: Browser;
let page: Page;

const offered = (procedure: string) => serviceOffers(env.serviceUrl, procedure);
const accountSetUp =
  (await offered("settings.interests")) &&
  (await offered("profile.setUsername")) &&
  (await offered("settings.setInterests"));

beforeAll(async () => {
  browser = await launchBrowser();
  page = await browser.context.newPage();
});

afterAll(async () => {
  await browser?.close();
});

beforeEach(async () => {
  await browser.context.setOffline(false);
  await browser.context.clearCookies();
  await page.goto(`${env.appUrl}/get-app`);
  await page.evaluate(() => window.localStorage.clear());
});

/** Opens `path` as a fresh load and waits until the guards settle on `landing`. */
async function open(path: string, landing: string) {
  await page.goto(`${env.appUrl}${path}`);
  await settle(landing);
}

async function settle(landing: string) {
  await page.waitForFunction(
    (expected) =>
      window.location.pathname === expected &&
      document.querySelector("#app main, #app h1, #app [data-slot]") !== null,
    landing,
  );
  // Still there a moment later: no further redirect.
  await page.waitForTimeout(150);
  expect(new URL(page.url()).pathname).toBe(landing);
}

/** Moves inside the running interface, as a link would. */
async function navigateInApp(path: string) {
  await page.evaluate((target) => {
    window.history.pushState(null, "", target);
    window.dispatchEvent(new PopStateEvent("popstate"));
  }, path);
}

/** Calls the service from the interface's page, with its cookie. */
function fromPage(path: string, body?: unknown) {
  return page.evaluate(
    async ({ url, payload }) => {
      const response = await fetch(url, {
        method: "POST",
        credentials: "include",
        headers: { "content-type": "application/json" },
        body: JSON.stringify(payload ?? {}),
      });
      return { status: response.status, text: await response.text() };
    },
    { url: `${env.serviceUrl}${path}`, payload: body },
  );
}

let accounts = 0;
/** Signs up a new person in the page; their e-mail is not verified yet. */
async function signUp(): Promise<string> {
  accounts += 1;
  const email = `route-reader-${Date.now()}-${accounts}@example.com`;
  const answer = await fromPage("/api/auth/sign-up/email", {
    name: "Route Reader",
    email,
    password: "correct horse battery",
  });
  expect(answer.status).toBe(200);
  return email;
}

/** Opens the verification link the service "sent" to `email`. */
async function verify(email: string) {
  const outbox = (await (
    await fetch(`${env.serviceUrl}/dev/outbox`, { headers: { accept: "application/json" } })
  ).json()) as { messages: Array<{ to: string; kind: string; link: string }> };
  const mail = outbox.messages.find((m) => m.to === email && m.link.includes("/verified"));
  if (!mail) throw new Error(`no verification mail for ${email}`);
  expect((await fetch(mail.link)).status).toBe(200);
}

describe("first start and signed out", () => {
  it("/ leads to the introduction until it was completed, then to sign-in", async () => {
    await open("/", "/onboarding");
    await page.evaluate(() => window.localStorage.setItem("onboarding.complete", "true"));
    await open("/", "/sign-in");
    await open("/onboarding", "/sign-in");
  });

  it("signed out, /home leads to sign-in and /forgot-password opens", async () => {
    await open("/home", "/sign-in");
    await open("/forgot-password", "/forgot-password");
    await open("/sign-up", "/sign-up");
  });

  it("offline without a snapshot, /home leads to sign-in, which opens", async () => {
    await open("/sign-in", "/sign-in");
    await browser.context.setOffline(true);
    await navigateInApp("/home");
    await settle("/sign-in");
    expect(await page.getByText("You're offline").count()).toBe(0);
  });
});

describe("offline with a stored snapshot", () => {
  it("onboarded: /home opens without a request to the service and /sign-in leads home", async () => {
    // The platform reports no network and the service cannot be reached; the interface's own
    // files still load, as they do from the desktop shell's asset table.
    const mainPage = page;
    page = await browser.context.newPage();
    await page.addInitScript(() => {
      Object.defineProperty(Navigator.prototype, "onLine", { get: () => false });
    });
    const serviceRequests: string[] = [];
    await page.route(`${env.serviceUrl}/**`, (route) => {
      serviceRequests.push(route.request().url());
      return route.abort("internetdisconnected");
    });
    try {
      await page.goto(`${env.appUrl}/get-app`);
      await page.evaluate(() =>
        window.localStorage.setItem(
          "session.snapshot",
          JSON.stringify({
            user: {
              id: "u-snap",
              name: "Amina Bello",
              email: "amina@example.com",
              emailVerified: true,
              username: "amina",
            },
            onboarded: true,
            savedAt: Date.now(),
          }),
        ),
      );
      await open("/home", "/home");
      await expect(page.getByRole("navigation", { name: "Main" }).isVisible()).resolves.toBe(true);
      await expect(page.getByText("Amina Bello").isVisible()).resolves.toBe(true);
      await expect(page.getByText(/You're offline/).isVisible()).resolves.toBe(true);
      if (process.env.E2E_SCREENSHOTS) {
        await page.screenshot({ path: `${process.env.E2E_SCREENSHOTS}/offline-home.png` });
      }
      await open("/sign-in", "/home");
      expect(serviceRequests).toEqual([]);
    } finally {
      await page.close();
      page = mainPage;
    }
  });
});

describe("an account that is not set up", () => {
  it("with an unverified e-mail: /home leads to /verify-email; /sign-up stays", async () => {
    await signUp();
    await open("/home", "/verify-email");
    await open("/sign-in", "/verify-email");
    await open("/sign-up", "/sign-up");
  });

  it("verified without a username: /sign-in and /home lead to /choose-username", async () => {
    const email = await signUp();
    await verify(email);
    await open("/sign-in", "/choose-username");
    await open("/home", "/choose-username");
    await open("/forgot-password", "/forgot-password");
  });
});

describe.skipIf(!accountSetUp)("a complete account", () => {
  async function completeAccount(selected: string[]) {
    const email = await signUp();
    await verify(email);
    const username = `reader${Date.now()}`;
    expect((await fromPage("/rpc/profile/setUsername", { json: { username } })).status).toBe(200);
    if (selected.length) {
      const answer = await fromPage("/rpc/settings/setInterests", { json: { genres: selected } });
      expect(answer.status).toBe(200);
    }
  }

  it("without interests: /sign-in and /home lead to /interests-onboarding", async () => {
    await completeAccount([]);
    await open("/sign-in", "/interests-onboarding");
    await open("/home", "/interests-onboarding");
  });

  it("with interests: sign-in leads home; route rules hold", async () => {
    await completeAccount(["Poetry"]);
    await open("/sign-in", "/home");
    await expect(page.getByRole("navigation", { name: "Main" }).isVisible()).resolves.toBe(true);

    await open("/library?tab=bogus", "/library");
    expect(new URL(page.url()).search).toBe("");
    await open("/settings?confirmDelete=true", "/account");
    expect(new URL(page.url()).search).toBe("?confirmDelete=1");
    await open("/collection/popular", "/collection/popular");
    await expect(page.getByText("This page doesn't exist").isVisible()).resolves.toBe(true);

    await open("/club/abc", "/club/abc");
    await page.getByRole("button", { name: "Back" }).click();
    await settle("/messages");
  });
});
