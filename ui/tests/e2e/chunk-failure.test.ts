// Interface code that fails to load, in Chromium against the built interface: the entry chunk or
// a screen's chunk missing (as after an update that replaced the files) or corrupt. The window
// always says what happened and offers a reload, which recovers once the files are whole again.

import type { Page } from "playwright-core";
import { afterAll, afterEach, beforeAll, describe, expect, it } from "vitest";
import { type Browser, e2eEnvironment, launchBrowser } from "./browser";

const env = e2eEnvironment();
let browser: Browser;
let page: Page;

beforeAll(async () => {
  browser = await launchBrowser();
});

afterAll(async () => {
  await browser?.close();
});

afterEach(async () => {
  await page?.close();
});

async function freshPage() {
  await browser.context.clearCookies();
  page = await browser.context.newPage();
  await page.goto(`${env.appUrl}/get-app`);
  await page.evaluate(() => {
    window.localStorage.clear();
    window.sessionStorage.clear();
  });
  return page;
}

const missing = { status: 404, contentType: "text/plain", body: "not found" };
const corrupt = { status: 200, contentType: "text/javascript", body: "export const component = ;" };

describe("interface code that fails to load", () => {
  it("an entry chunk that is missing leaves no empty window: the page says so, and Reload recovers", async () => {
    await freshPage();
    await page.route(/\/assets\/index-[^/]+\.js$/, (route) => route.fulfill(missing));
    await page.goto(`${env.appUrl}/get-app`);
    const view = page.locator('#app [data-slot="load-failure"]');
    await view.waitFor();
    expect(await view.getByRole("heading").textContent()).toBe("Something went wrong");
    expect(await view.textContent()).toContain("Part of Vantoro didn't load");

    await page.unroute(/\/assets\/index-[^/]+\.js$/);
    await view.getByRole("button", { name: "Reload" }).click();
    await page.getByRole("heading", { name: "Get the app", exact: false }).first().waitFor();
    expect(await page.locator('[data-slot="load-failure"]').count()).toBe(0);
  });

  it.each([
    ["missing", missing],
    ["corrupt", corrupt],
  ])(
    "a screen whose chunk is %s shows the screen error view with Reload, which recovers",
    async (_, answer) => {
      await freshPage();
      await page.route(/\/assets\/get-app-[^/]+\.js$/, (route) => route.fulfill(answer));
      // Opened from inside the running interface, as a link would.
      await page.goto(`${env.appUrl}/onboarding`);
      await page.waitForFunction(() => document.querySelector("#app")?.hasChildNodes());
      await page.evaluate(() => {
        window.history.pushState(null, "", "/get-app");
        window.dispatchEvent(new PopStateEvent("popstate"));
      });
      const alert = page.getByRole("alert").filter({ hasText: "Part of Vantoro didn't load" });
      await alert.waitFor({ timeout: 20_000 });
      expect(await page.getByRole("button", { name: "Retry" }).count()).toBe(0);

      await page.unroute(/\/assets\/get-app-[^/]+\.js$/);
      await alert.getByRole("button", { name: "Reload" }).click();
      await page.waitForFunction(
        () =>
          window.location.pathname === "/get-app" &&
          document.querySelector("#app [data-slot]") !== null &&
          !document.querySelector('[role="alert"]'),
        undefined,
        { timeout: 20_000 },
      );
    },
  );
});
