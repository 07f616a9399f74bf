// The settings hub as the sample reader uses it by keyboard alone, in Chromium against the
// reference service: from the rail's Settings link to the hub, into Appearance and back with the
// header's Back, into the genres they follow and back, then Sign Out, which ends the session.
// Once in English and once in Arabic, where the same path runs right to left.

import type { Locator, Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { type Browser, e2eEnvironment, launchBrowser } from "./browser";
import { freshPage, SAMPLE_READER, settle, signIn } from "./pages";

const env = e2eEnvironment();
let browser: Browser;

beforeAll(async () => {
  browser = await launchBrowser();
});

afterAll(async () => {
  await browser?.close();
});

/** Presses Tab until `target` has the focus (at most 80 presses), then Enter. */
async function tabToAndEnter(page: Page, target: Locator) {
  await target.waitFor({ state: "visible", timeout: 20_000 });
  for (let i = 0; i < 80; i++) {
    await page.keyboard.press("Tab");
    if (await target.evaluate((element) => element === document.activeElement)) {
      await page.keyboard.press("Enter");
      return;
    }
  }
  throw new Error(`Tab never reached ${target}`);
}

/** The sample reader signed in on a fresh page, at home. */
async function signedInAtHome(): Promise<Page> {
  const page = await freshPage(browser.context, env.appUrl);
  await page.goto(`${env.appUrl}/sign-in`);
  await settle(page, "/sign-in");
  await signIn(page, SAMPLE_READER.email, SAMPLE_READER.password);
  await settle(page, "/home");
  return page;
}

const documentDirection = (page: Page) => page.evaluate(() => document.documentElement.dir);

interface Texts {
  rail: string;
  settings: string;
  preferences: string;
  appearance: string;
  interests: string;
  interestsTitle: string;
  back: string;
  signOut: string;
  /** A genre the sample reader follows, as the chip shows it. */
  followedGenre: string;
}

const ENGLISH: Texts = {
  rail: "Main",
  settings: "Settings",
  preferences: "Preferences",
  appearance: "Appearance",
  interests: "Genres you follow",
  interestsTitle: "Interests",
  back: "Back",
  signOut: "Sign Out",
  followedGenre: "Mystery",
};

const ARABIC: Texts = {
  rail: "القائمة الرئيسية",
  settings: "الإعدادات",
  preferences: "التفضيلات",
  appearance: "المظهر",
  interests: "الأنواع التي تتابعها",
  interestsTitle: "الاهتمامات",
  back: "رجوع",
  signOut: "تسجيل الخروج",
  followedGenre: "غموض",
};

/** From home: the rail's Settings, Appearance and back, interests and back, then Sign Out. */
async function walkTheHub(page: Page, text: Texts) {
  const rail = page.getByRole("navigation", { name: text.rail, exact: true });
  await tabToAndEnter(page, rail.getByRole("link", { name: text.settings, exact: true }));
  await settle(page, "/settings");
  await expect
    .poll(() => page.getByRole("heading", { level: 1 }).textContent())
    .toBe(text.settings);
  // Its rows are named by their label followed by their summary.
  const hub = page.getByRole("region", { name: text.preferences });

  await tabToAndEnter(page, hub.getByRole("link", { name: new RegExp(`^${text.appearance} `) }));
  await settle(page, "/appearance-settings");
  await expect
    .poll(() => page.getByRole("heading", { level: 1 }).textContent())
    .toBe(text.appearance);
  // The screen sits inside the layout's main area and adds no landmark of its own.
  expect(await page.getByRole("main").count()).toBe(1);
  await tabToAndEnter(page, page.getByRole("button", { name: text.back, exact: true }));
  await settle(page, "/settings");

  await tabToAndEnter(page, hub.getByRole("link", { name: new RegExp(`^${text.interests} `) }));
  await settle(page, "/interests");
  await expect
    .poll(() => page.getByRole("heading", { level: 1 }).textContent())
    .toBe(text.interestsTitle);
  const followed = page.getByRole("button", { name: text.followedGenre, exact: true });
  await followed.waitFor({ state: "visible", timeout: 20_000 });
  expect(await followed.getAttribute("aria-pressed")).toBe("true");
  await tabToAndEnter(page, page.getByRole("button", { name: text.back, exact: true }));
  await settle(page, "/settings");

  await tabToAndEnter(page, page.getByRole("button", { name: text.signOut, exact: true }));
  await settle(page, "/sign-in");
  // The session is gone: a signed-in screen sends the reader back to sign-in.
  await page.goto(`${env.appUrl}/home`);
  await settle(page, "/sign-in");
}

describe("the settings hub by keyboard", () => {
  it("in English: reaches appearance, interests and signs out", async () => {
    const page = await signedInAtHome();
    expect(await documentDirection(page)).toBe("ltr");
    await walkTheHub(page, ENGLISH);
    await page.close();
  });

  it("in Arabic, right to left: the same path, with the rail on the right", async () => {
    const page = await signedInAtHome();
    // The language is chosen the way a reader does it: on the appearance screen.
    await page.goto(`${env.appUrl}/appearance-settings`);
    await settle(page, "/appearance-settings");
    await tabToAndEnter(page, page.getByRole("button", { name: "العربية" }));
    await expect.poll(() => documentDirection(page)).toBe("rtl");
    await page.goto(`${env.appUrl}/home`);
    await settle(page, "/home");

    const railBox = await page
      .getByRole("navigation", { name: ARABIC.rail, exact: true })
      .boundingBox();
    const mainBox = await page.getByRole("main").boundingBox();
    expect(railBox && mainBox && railBox.x > mainBox.x).toBe(true);

    await walkTheHub(page, ARABIC);
    expect(await documentDirection(page)).toBe("rtl");
    await page.close();
  });
});
