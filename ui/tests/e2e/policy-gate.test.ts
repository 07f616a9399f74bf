// The policy gate as the sample reader meets it, in Chromium against the reference service: a new
// policy version is published straight into the running service's database; an ordinary one
// brings up the floating card, which "Dismiss" accepts for good; a blocking one brings up a dialog
// that keeps focus and cannot be closed until the reader accepts.

import { execFileSync } from "node:child_process";
import type { Page, Response } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { type Browser, e2eEnvironment, launchBrowser } from "./browser";
import { freshPage, SAMPLE_READER, sampleReaderSignsIn, settle, signIn } from "./pages";

const env = e2eEnvironment();
const serviceBin = process.env.E2E_SERVICE_BIN;
const title = "We've updated our policies";
let browser: Browser;
const sampleSignsIn = await sampleReaderSignsIn(env);

/** Publishes a policy version (`document:version[:blocking]`) into the running service's data. */
function publish(release: string) {
  if (!serviceBin) throw new Error("E2E_SERVICE_BIN is not set");
  execFileSync(serviceBin, ["--data", env.dataDir, "--seed-only", "--publish-policy", release], {
    encoding: "utf8",
    stdio: ["ignore", "pipe", "pipe"],
  });
}

/** A version name no earlier run of this file has published. */
const freshVersion = (label: string) => `${label}-${Date.now()}`;

const isStatusRead = (response: Response) =>
  response.url().endsWith("/rpc/compliance/status") && response.request().method() === "POST";

interface StatusAnswer {
  policies: { outstanding: { document: string; version: string }[]; blocking: boolean };
}

async function statusFrom(response: Response): Promise<StatusAnswer> {
  const body = (await response.json()) as { json?: StatusAnswer } & Partial<StatusAnswer>;
  return (body.json ?? body) as StatusAnswer;
}

/**
 * The sample reader signed in on a page with nothing kept from earlier tests, on the home screen
 * once the gate has read the status from the service; that answer is returned.
 */
async function signedInAtHome(): Promise<{ page: Page; status: StatusAnswer }> {
  const page = await freshPage(browser.context, env.appUrl);
  await page.goto(`${env.appUrl}/sign-in`);
  await settle(page, "/sign-in");
  const statusRead = page.waitForResponse(isStatusRead, { timeout: 30_000 });
  await signIn(page, SAMPLE_READER.email, SAMPLE_READER.password);
  await settle(page, "/home");
  return { page, status: await statusFrom(await statusRead) };
}

/**
 * Opens the home screen again with the device's query cache removed (from a page of the same origin
 * that is not the interface, so nothing writes it back), so the gate must ask the service.
 */
async function reopenFromService(page: Page): Promise<StatusAnswer> {
  await page.goto(`${env.appUrl}/__e2e/`);
  await page.evaluate(() => window.localStorage.removeItem("query.cache"));
  const statusRead = page.waitForResponse(isStatusRead, { timeout: 30_000 });
  await page.goto(`${env.appUrl}/home`);
  await settle(page, "/home");
  const status = await statusFrom(await statusRead);
  await page.waitForTimeout(300);
  return status;
}

const focusInside = (page: Page, selector: string) =>
  page.evaluate(
    (s) => document.querySelector(s)?.contains(document.activeElement) === true,
    selector,
  );

beforeAll(async () => {
  browser = await launchBrowser();
});

/** Accepts whatever is still outstanding, so a failed case leaves no gate for the other files. */
async function acceptEverything() {
  const signIn = await fetch(`${env.serviceUrl}/api/auth/sign-in/email`, {
    method: "POST",
    headers: { "content-type": "application/json", origin: env.appUrl },
    body: JSON.stringify(SAMPLE_READER),
  });
  const cookie = signIn.headers
    .getSetCookie()
    .map((line) => line.split(";")[0])
    .join("; ");
  const call = async (procedure: string, input: unknown) => {
    const response = await fetch(`${env.serviceUrl}/rpc/compliance/${procedure}`, {
      method: "POST",
      headers: { "content-type": "application/json", origin: env.appUrl, cookie },
      body: JSON.stringify({ json: input }),
    });
    return (await response.json()) as { json?: StatusAnswer };
  };
  const status = (await call("status", {})).json;
  for (const policy of status?.policies.outstanding ?? []) await call("acceptPolicy", policy);
}

afterAll(async () => {
  await browser?.close();
  if (sampleSignsIn && serviceBin) await acceptEverything();
});

describe.skipIf(!sampleSignsIn || !serviceBin)("the policy gate", () => {
  it("an ordinary new version brings up the card; Dismiss accepts it and it stays away", async () => {
    const version = freshVersion("e2e-notice");
    publish(`privacy:${version}`);

    const { page, status } = await signedInAtHome();
    expect(status.policies).toEqual({
      outstanding: [{ document: "privacy", version }],
      blocking: false,
    });
    const card = page.getByRole("region", { name: title });
    await card.waitFor({ state: "visible", timeout: 20_000 });
    expect(await page.getByRole("dialog").count()).toBe(0);
    const link = card.getByRole("link", { name: "Read what changed." });
    expect(await link.getAttribute("href")).toBe(`${env.serviceUrl}/legal/privacy`);

    // The screen behind stays usable while the card shows.
    await page.getByRole("link", { name: "Library" }).first().click();
    await settle(page, "/library");
    await card.waitFor({ state: "visible" });

    const accepted = page.waitForResponse(
      (r) => r.url().endsWith("/rpc/compliance/acceptPolicy") && r.ok(),
    );
    await card.getByRole("button", { name: "Dismiss" }).click();
    await card.waitFor({ state: "hidden", timeout: 5_000 });
    expect(JSON.stringify((await accepted).request().postDataJSON())).toContain(version);

    // A reload keeps it away, and so does asking the service afresh.
    await page.reload();
    await settle(page, "/library");
    await page.waitForTimeout(500);
    expect(await card.count()).toBe(0);
    const after = await reopenFromService(page);
    expect(after.policies).toEqual({ outstanding: [], blocking: false });
    expect(await card.count()).toBe(0);
    await page.close();
  });

  it("a blocking version brings up a dialog that holds focus until accepted", async () => {
    const version = freshVersion("e2e-blocking");
    publish(`terms:${version}:blocking`);

    const { page, status } = await signedInAtHome();
    expect(status.policies.blocking).toBe(true);
    expect(status.policies.outstanding).toContainEqual({ document: "terms", version });
    const dialog = page.getByRole("dialog", { name: title });
    await dialog.waitFor({ state: "visible", timeout: 20_000 });
    expect(await page.getByRole("region", { name: title }).count()).toBe(0);
    await dialog.getByRole("button", { name: "Terms and Conditions" }).waitFor();
    await expect.poll(() => focusInside(page, "[role=dialog]")).toBe(true);

    // Tabbing cycles inside the dialog; Escape and a click beside it leave it open.
    for (let i = 0; i < 8; i++) {
      await page.keyboard.press("Tab");
      expect(await focusInside(page, "[role=dialog]")).toBe(true);
    }
    await page.keyboard.press("Shift+Tab");
    expect(await focusInside(page, "[role=dialog]")).toBe(true);
    await page.keyboard.press("Escape");
    await page.mouse.click(5, 5);
    await page.mouse.click(5, (page.viewportSize()?.height ?? 600) - 5);
    await page.waitForTimeout(300);
    expect(await dialog.isVisible()).toBe(true);
    expect(new URL(page.url()).pathname).toBe("/home");
    // The click leaves focus nowhere; the next Tab lands back in the dialog, not the screen.
    await page.keyboard.press("Tab");
    expect(await focusInside(page, "[role=dialog]")).toBe(true);

    // A reload does not get past it either.
    await page.reload();
    await settle(page, "/home");
    await dialog.waitFor({ state: "visible", timeout: 20_000 });

    await dialog.getByRole("button", { name: "I've read and accept these" }).click();
    await dialog.waitFor({ state: "hidden", timeout: 10_000 });
    expect(await page.getByRole("region", { name: title }).count()).toBe(0);

    const after = await reopenFromService(page);
    expect(after.policies).toEqual({ outstanding: [], blocking: false });
    expect(await page.getByRole("dialog").count()).toBe(0);
    // With the dialog gone the screen takes input again.
    await page.getByRole("link", { name: "Library" }).first().click();
    await settle(page, "/library");
    await page.close();
  });
});
