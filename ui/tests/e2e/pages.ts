// Page helpers shared by the end-to-end tests.

import type { BrowserContext, Page } from "playwright-core";
import { expect } from "vitest";

/** Waits until the guards settle on `pathname` and it stays there a moment. */
export async function settle(page: Page, pathname: string) {
  await page.waitForFunction((expected) => window.location.pathname === expected, pathname, {
    timeout: 20_000,
  });
  await page.waitForTimeout(200);
  expect(new URL(page.url()).pathname).toBe(pathname);
}

/** A signed-out page with nothing kept from earlier tests (language included). */
export async function freshPage(context: BrowserContext, appUrl: string): Promise<Page> {
  await context.clearCookies();
  const page = await context.newPage();
  await page.goto(`${appUrl}/get-app`);
  await page.evaluate(() => window.localStorage.clear());
  return page;
}
