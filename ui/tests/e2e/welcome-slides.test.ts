// The welcome slides in Chromium, left to right in English and mirrored in Arabic: the first
// slide starts at the reading edge, Next moves the strip towards the far edge, the progress
// mark runs the same way, and the last slide's button finishes at sign-in.

import type { Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import arCommon from "../../locales/ar/common.json";
import arWeb from "../../locales/ar/web.json";
import enCommon from "../../locales/en/common.json";
import enWeb from "../../locales/en/web.json";
import { type Browser, e2eEnvironment, launchBrowser } from "./browser";
import { freshPage, settle } from "./pages";

const env = e2eEnvironment();
let browser: Browser;

beforeAll(async () => {
  browser = await launchBrowser();
});

afterAll(async () => {
  await browser?.close();
});

interface Layout {
  dir: string;
  scrollLeft: number;
  width: number;
  /** Left edge of each slide relative to the strip's left edge. */
  slides: number[];
  /** The progress mark's left and right edges relative to its track. */
  mark: { left: number; right: number; track: number };
}

const layout = (page: Page) =>
  page.evaluate((): Layout => {
    const strip = document.querySelector('[data-slot="slides"]') as HTMLElement;
    const box = strip.getBoundingClientRect();
    const mark = document.querySelector('[data-slot="progress"]') as HTMLElement;
    const markBox = mark.getBoundingClientRect();
    const trackBox = (mark.parentElement as HTMLElement).getBoundingClientRect();
    return {
      dir: document.documentElement.dir,
      scrollLeft: strip.scrollLeft,
      width: strip.clientWidth,
      slides: [...strip.children].map((s) => Math.round(s.getBoundingClientRect().left - box.left)),
      mark: {
        left: Math.round(markBox.left - trackBox.left),
        right: Math.round(trackBox.right - markBox.right),
        track: Math.round(trackBox.width),
      },
    };
  });

/** Waits for the strip to come to rest on slide `index` (scrolling is smooth). */
async function restOn(page: Page, index: number, rtl: boolean) {
  await page.waitForFunction(
    ([i, mirrored]) => {
      const strip = document.querySelector('[data-slot="slides"]') as HTMLElement;
      const target = (mirrored ? -1 : 1) * i * strip.clientWidth;
      return Math.abs(strip.scrollLeft - target) < 2;
    },
    [index, rtl] as const,
    { timeout: 10_000 },
  );
  await page.waitForTimeout(100);
}

describe("the welcome slides", () => {
  it.each([
    {
      language: "en",
      dir: "ltr",
      next: enCommon.common.next,
      getStarted: enWeb.onboarding.getStarted,
    },
    {
      language: "ar",
      dir: "rtl",
      next: arCommon.common.next,
      getStarted: arWeb.onboarding.getStarted,
    },
  ])(
    "run from the reading edge in $language ($dir)",
    async ({ language, dir, next, getStarted }) => {
      const rtl = dir === "rtl";
      const page = await freshPage(browser.context, env.appUrl);
      await page.evaluate((code) => window.localStorage.setItem("app_language", code), language);
      await page.goto(`${env.appUrl}/`);
      await settle(page, "/onboarding");

      const first = await layout(page);
      expect(first.dir).toBe(dir);
      expect(first.slides).toHaveLength(5);
      // The first slide fills the strip; the next one waits beyond the far edge.
      expect(first.slides[0]).toBe(0);
      expect(first.slides[1]).toBe(rtl ? -first.width : first.width);
      // The mark (a fifth of the track) sits at the reading edge.
      const fifth = first.mark.track / 5;
      expect(rtl ? first.mark.right : first.mark.left).toBe(0);

      await page.getByRole("button", { name: next, exact: true }).click();
      await restOn(page, 1, rtl);
      const second = await layout(page);
      expect(second.slides[1]).toBe(0);
      expect(second.slides[0]).toBe(rtl ? second.width : -second.width);
      expect(Math.abs((rtl ? second.mark.right : second.mark.left) - fifth)).toBeLessThanOrEqual(1);

      for (const index of [2, 3, 4]) {
        await page.getByRole("button", { name: next, exact: true }).click();
        await restOn(page, index, rtl);
      }
      const last = await layout(page);
      expect(Math.abs((rtl ? last.mark.right : last.mark.left) - 4 * fifth)).toBeLessThanOrEqual(1);
      await page.getByRole("button", { name: getStarted, exact: true }).click();
      await settle(page, "/sign-in");
      expect(await page.evaluate(() => window.localStorage.getItem("onboarding.complete"))).toBe(
        "true",
      );
      await page.close();
    },
  );
});
