// The account screens as a new reader meets them, in Chromium against the reference service:
// the welcome slides, sign-up, the verification link from the development outbox, sign-in,
// username, interests and the home screen; a wrong password; a password reset.

import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { type Browser, e2eEnvironment, launchBrowser } from "./browser";
import { freshPage, serviceOffers, settle, signIn } from "./pages";

const env = e2eEnvironment();
let browser: Browser;

const offered = (procedure: string) => serviceOffers(env.serviceUrl, procedure);
const outboxResponse = await fetch(`${env.serviceUrl}/dev/outbox`, {
  headers: { accept: "application/json" },
});
const accountsServed =
  outboxResponse.ok &&
  (await offered("profile.suggestUsername")) &&
  (await offered("profile.checkUsername")) &&
  (await offered("profile.setUsername")) &&
  (await offered("settings.interests")) &&
  (await offered("settings.setInterests"));

interface Mail {
  to: string;
  kind: string;
  link: string;
}

/** The newest link of `kind` the service "mailed" to `to`. */
async function mailedLink(to: string, kind: RegExp): Promise<string> {
  for (let attempt = 0; attempt < 50; attempt += 1) {
    const response = await fetch(`${env.serviceUrl}/dev/outbox`, {
      headers: { accept: "application/json" },
    });
    const { messages } = (await response.json()) as { messages: Mail[] };
    const mail = messages.find((m) => m.to === to && kind.test(m.kind));
    if (mail) return mail.link;
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  throw new Error(`no ${kind} mail to ${to} in the outbox`);
}

const reader = {
  name: "Kemi Adeyemi",
  email: `kemi.${Date.now()}@example.com`,
  password: "Stories4all!",
};

beforeAll(async () => {
  browser = await launchBrowser();
});

afterAll(async () => {
  await browser?.close();
});

describe.skipIf(!accountsServed)("a new reader", () => {
  it("welcome → Skip → sign-up → verify through the mailed link → sign in → username → interests → home", async () => {
    const page = await freshPage(browser.context, env.appUrl);
    await page.goto(`${env.appUrl}/`);
    await settle(page, "/onboarding");
    await page.getByRole("button", { name: "Skip" }).click();
    await settle(page, "/sign-in");

    await page.getByRole("link", { name: "Create an account" }).click();
    await settle(page, "/sign-up");
    await page.getByLabel("Full name").fill(reader.name);
    await page.getByLabel("Email").fill(` ${reader.email} `);
    await page.getByLabel("Password", { exact: true }).fill(reader.password);
    await page.getByLabel("Confirm password").fill(reader.password);
    await page.locator("#accept-policies").check();
    await page.getByRole("button", { name: "Create account" }).click();
    await settle(page, "/verify-email");
    expect(new URL(page.url()).searchParams.get("email")).toBe(reader.email);
    await expect.poll(() => page.getByText("Account created").count()).toBe(1);

    // The reader opens the mailed link in the browser: the service marks the address verified.
    const link = await mailedLink(reader.email, /verif/i);
    const mailPage = await browser.context.newPage();
    const opened = await mailPage.goto(link);
    expect(opened?.ok()).toBe(true);
    await mailPage.close();

    // They come back to the app later, when no session is left on this device: carrying on
    // sends them to sign in.
    await browser.context.clearCookies();
    await page.getByRole("button", { name: "I've verified, continue" }).click();
    await expect.poll(() => page.getByText("Verified on another device?").count()).toBe(1);
    await settle(page, "/sign-in");
    await signIn(page, reader.email, reader.password);
    await settle(page, "/choose-username");

    const handle = page.getByLabel("Username");
    await expect.poll(() => handle.inputValue()).not.toBe("");
    await handle.fill(`kemi${Date.now() % 100000}`);
    const proceed = page.getByRole("button", { name: "Continue" });
    await expect.poll(() => proceed.isEnabled()).toBe(true);
    await proceed.click();
    await settle(page, "/interests-onboarding");

    const genres = page.getByRole("group").getByRole("button");
    await expect.poll(() => genres.count()).toBeGreaterThan(1);
    await genres.nth(1).click();
    await genres.nth(0).click();
    await page.getByRole("button", { name: "Save and continue" }).click();
    await settle(page, "/home");
    await page.close();
  });

  it("a wrong password gives a notice and keeps what was typed", async () => {
    const page = await freshPage(browser.context, env.appUrl);
    await page.goto(`${env.appUrl}/sign-in`);
    await settle(page, "/sign-in");
    await signIn(page, reader.email, "not-the-password");
    await expect.poll(() => page.getByText("Couldn't sign you in").count()).toBe(1);
    expect(await page.getByLabel("Email").inputValue()).toBe(reader.email);
    expect(await page.getByLabel("Password", { exact: true }).inputValue()).toBe(
      "not-the-password",
    );
    expect(new URL(page.url()).pathname).toBe("/sign-in");
    await page.close();
  });

  it("forgot password → the mailed link → the new password signs in", async () => {
    const page = await freshPage(browser.context, env.appUrl);
    await page.goto(`${env.appUrl}/sign-in`);
    await settle(page, "/sign-in");
    await page.getByRole("link", { name: "Forgot password?" }).click();
    await settle(page, "/forgot-password");
    await page.getByLabel("Email").fill(reader.email);
    await page.getByRole("button", { name: "Send the link" }).click();
    await expect
      .poll(() => page.getByRole("heading", { name: "Check your inbox" }).count())
      .toBe(1);
    expect(await page.getByText(`We sent a reset link to ${reader.email}.`).count()).toBe(1);

    const link = await mailedLink(reader.email, /reset/i);
    const resetPage = await browser.context.newPage();
    await resetPage.goto(link);
    const newPassword = "Chapters2read?";
    await resetPage.locator("#newPassword").fill(newPassword);
    await resetPage.locator("#confirmPassword").fill(newPassword);
    await resetPage.getByRole("button", { name: "Set password" }).click();
    await expect.poll(() => resetPage.getByText("Your password is set").count()).toBe(1);
    await resetPage.close();

    await page.getByRole("link", { name: "Sign in" }).click();
    await settle(page, "/sign-in");
    await signIn(page, reader.email, reader.password);
    await expect.poll(() => page.getByText("Couldn't sign you in").count()).toBe(1);
    await signIn(page, reader.email, newPassword);
    await settle(page, "/home");
    reader.password = newPassword;
    await page.close();
  });
});
