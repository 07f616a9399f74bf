// Which font faces a screen makes Chromium load in each language: the Latin face always, the
// extended Latin faces only for the languages whose letters need them, the Arabic face only in
// Arabic; and every letter on the screen is drawn by the interface's own faces.

import type { Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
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

/** Subsets by the first range of their faces' unicode-range. */
const SUBSETS: Record<string, string> = {
  "U+0-FF": "latin",
  "U+100-2BA": "latin-ext",
  "U+102-103": "vietnamese",
  "U+600-6FF": "arabic",
};

/**
 * The faces the sign-in screen loaded in `language`, as family and subset ("Inter latin-ext"):
 * read from the document's font set, so a file the browser already holds still counts.
 */
async function facesLoaded(page: Page, language: string): Promise<string[]> {
  await page.evaluate((code) => {
    window.localStorage.setItem("app_language", code);
    window.localStorage.setItem("onboarding.complete", "true");
  }, language);
  await page.goto(`${env.appUrl}/sign-in`);
  await settle(page, "/sign-in");
  await page.evaluate(() => document.fonts.ready.then(() => undefined));
  const faces = await page.evaluate(() =>
    [...document.fonts]
      .filter((face) => face.status === "loaded" || face.status === "loading")
      .map((face) => ({
        family: face.family.replace(/"/g, ""),
        first: face.unicodeRange.split(",")[0]?.trim().toUpperCase() ?? "",
      })),
  );
  return [...new Set(faces.map((f) => `${f.family} ${SUBSETS[f.first] ?? f.first}`))].sort();
}

/** Texts on the page (by tag and text) that Chromium draws with a font of the system. */
async function systemFontsUsed(page: Page): Promise<string[]> {
  const cdp = await page.context().newCDPSession(page);
  try {
    await cdp.send("DOM.enable");
    await cdp.send("CSS.enable");
    const { root } = await cdp.send("DOM.getDocument", { depth: -1 });
    const { nodeIds } = await cdp.send("DOM.querySelectorAll", {
      nodeId: root.nodeId,
      selector: "#app h1, #app h2, #app p, #app label, #app button, #app a, #app span",
    });
    const found: string[] = [];
    for (const nodeId of nodeIds) {
      const { fonts } = await cdp.send("CSS.getPlatformFontsForNode", { nodeId });
      const system = fonts.filter((font) => !font.isCustomFont).map((font) => font.familyName);
      if (system.length === 0) continue;
      const { outerHTML } = await cdp.send("DOM.getOuterHTML", { nodeId });
      found.push(`${outerHTML.slice(0, 80)}: ${system.join(", ")}`);
    }
    return found;
  } finally {
    await cdp.detach();
  }
}

describe("fonts per language", () => {
  it.each([
    ["en", ["Inter latin"], ["arabic", "latin-ext", "vietnamese"]],
    ["ar", ["Inter arabic", "Inter latin"], ["latin-ext", "vietnamese"]],
    ["ha", ["Inter latin", "Inter latin-ext"], ["arabic", "vietnamese"]],
    ["yo", ["Inter latin", "Inter latin-ext", "Inter vietnamese"], ["arabic"]],
  ])("the sign-in screen in %s loads %j and nothing of %j", async (language, has, hasNot) => {
    const page = await freshPage(browser.context, env.appUrl);
    try {
      const loaded = await facesLoaded(page, language);
      for (const face of has) expect(loaded).toContain(face);
      for (const part of hasNot) expect(loaded.filter((f) => f.endsWith(part))).toEqual([]);
      // Every text on the screen is drawn with the interface's own faces, never a system font.
      expect(await systemFontsUsed(page)).toEqual([]);
    } finally {
      await page.close();
    }
  });
});
