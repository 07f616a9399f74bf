// The interface language as the sample reader changes it on the appearance screen, in Chromium
// against the reference service: Arabic turns the whole document right to left (and keeps it so
// on a reload), notices then come up in the bottom-left corner, and English turns it back.

import type { Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { type Browser, e2eEnvironment, launchBrowser } from "./browser";
import { freshPage, SAMPLE_READER, sampleReaderSignsIn, settle, signIn } from "./pages";

const env = e2eEnvironment();
let browser: Browser;
const sampleSignsIn = await sampleReaderSignsIn(env);

/** The sample reader on the appearance screen, in English. */
async function onAppearanceScreen(): Promise<Page> {
  const page = await freshPage(browser.context, env.appUrl);
  await page.goto(`${env.appUrl}/sign-in`);
  await settle(page, "/sign-in");
  await signIn(page, SAMPLE_READER.email, SAMPLE_READER.password);
  await settle(page, "/home");
  await page.goto(`${env.appUrl}/appearance-settings`);
  await settle(page, "/appearance-settings");
  return page;
}

const documentLanguage = (page: Page) =>
  page.evaluate(() => ({
    lang: document.documentElement.lang,
    dir: document.documentElement.dir,
  }));

beforeAll(async () => {
  browser = await launchBrowser();
});

afterAll(async () => {
  await browser?.close();
});

describe.skipIf(!sampleSignsIn)("the interface language", () => {
  it("Arabic turns the document right to left, also after a reload; English turns it back", async () => {
    const page = await onAppearanceScreen();
    expect(await documentLanguage(page)).toEqual({ lang: "en", dir: "ltr" });

    const arabic = page.getByRole("button", { name: "العربية" });
    await arabic.click();
    await expect.poll(() => documentLanguage(page)).toEqual({ lang: "ar", dir: "rtl" });
    expect(await arabic.getAttribute("aria-pressed")).toBe("true");

    await page.reload();
    await settle(page, "/appearance-settings");
    await expect.poll(() => documentLanguage(page)).toEqual({ lang: "ar", dir: "rtl" });

    const english = page.getByRole("button", { name: "English" });
    await english.click();
    await expect.poll(() => documentLanguage(page)).toEqual({ lang: "en", dir: "ltr" });
    expect(await english.getAttribute("aria-pressed")).toBe("true");
    expect(await page.getByRole("button", { name: "العربية" }).getAttribute("aria-pressed")).toBe(
      "false",
    );
    await page.close();
  });

  it("in Arabic a notice comes up in the bottom-left corner", async () => {
    const page = await onAppearanceScreen();
    await page.getByRole("button", { name: "العربية" }).click();
    await expect.poll(() => documentLanguage(page)).toEqual({ lang: "ar", dir: "rtl" });

    // Signed out, a wrong password brings up a notice; the language choice stays on the device.
    await browser.context.clearCookies();
    await page.goto(`${env.appUrl}/sign-in`);
    await settle(page, "/sign-in");
    expect(await documentLanguage(page)).toEqual({ lang: "ar", dir: "rtl" });
    await page.locator("input[type=email]").fill(SAMPLE_READER.email);
    await page.locator("input[type=password]").first().fill("not-the-password");
    await page.locator("form button[type=submit]").click();

    const notice = page.locator("[data-sonner-toast]").first();
    await notice.waitFor({ state: "visible", timeout: 20_000 });
    const corner = page.locator("[data-sonner-toaster]").first();
    expect(await corner.getAttribute("data-x-position")).toBe("left");
    expect(await corner.getAttribute("data-y-position")).toBe("bottom");
    const box = await notice.boundingBox();
    const viewport = page.viewportSize();
    expect(box).not.toBeNull();
    expect(viewport).not.toBeNull();
    if (box && viewport) {
      expect(box.x + box.width).toBeLessThan(viewport.width / 2);
      expect(box.y).toBeGreaterThan(viewport.height / 2);
    }
    await page.close();
  });
});
