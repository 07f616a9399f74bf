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

/** Fills the sign-in form and submits it. */
export async function signIn(page: Page, email: string, password: string) {
  await page.getByLabel("Email").fill(email);
  await page.getByLabel("Password", { exact: true }).fill(password);
  await page.getByRole("button", { name: "Sign in", exact: true }).click();
}

/** The reference service's sample account: verified, with a username and interests. */
export const SAMPLE_READER = {
  email: "kofi@example.org",
  password: process.env.VANTORO_SAMPLE_PASSWORD ?? "kofi-reads-stories",
};

/** The second sample account: another reader, another language, other interests. */
export const SECOND_SAMPLE_READER = {
  email: "halima@example.org",
  password: process.env.VANTORO_SECOND_SAMPLE_PASSWORD ?? "halima-reads-hausa",
};

/** Whether the sample reader can sign in (the service was started with the known password). */
export async function sampleReaderSignsIn(env: { serviceUrl: string; appUrl: string }) {
  const probe = await fetch(`${env.serviceUrl}/api/auth/sign-in/email`, {
    method: "POST",
    headers: { "content-type": "application/json", origin: env.appUrl },
    body: JSON.stringify(SAMPLE_READER),
  }).catch(() => null);
  return probe?.ok === true;
}

/** Whether the service offers a procedure (an unknown one answers 404, a known one 401). */
export async function serviceOffers(serviceUrl: string, procedure: string): Promise<boolean> {
  const response = await fetch(`${serviceUrl}/rpc/${procedure.replace(".", "/")}`, {
    method: "POST",
    headers: { "content-type": "application/json" },
    body: JSON.stringify({ json: {} }),
  });
  return response.status !== 404;
}

type Reader = { email: string; password: string };
type ServiceEnv = { serviceUrl: string; appUrl: string };

/** Signs `reader` in on the service directly; returns the cookie header of that session. */
export async function serviceSession(env: ServiceEnv, reader: Reader): Promise<string> {
  const response = await fetch(`${env.serviceUrl}/api/auth/sign-in/email`, {
    method: "POST",
    headers: { "content-type": "application/json", origin: env.appUrl },
    body: JSON.stringify(reader),
  });
  if (!response.ok) throw new Error(`${reader.email} cannot sign in: ${response.status}`);
  return response.headers
    .getSetCookie()
    .map((line) => line.split(";")[0])
    .join("; ");
}

/** Calls a procedure on the service with a session cookie; returns the decoded envelope. */
export async function callService(
  env: ServiceEnv,
  cookie: string,
  procedure: string,
  input: unknown,
): Promise<{ json?: unknown }> {
  const response = await fetch(`${env.serviceUrl}/rpc/${procedure.replace(".", "/")}`, {
    method: "POST",
    headers: { "content-type": "application/json", origin: env.appUrl, cookie },
    body: JSON.stringify({ json: input }),
  });
  return (await response.json()) as { json?: unknown };
}

/** Accepts every policy version still outstanding for the session behind `cookie`. */
export async function acceptOutstandingPolicies(env: ServiceEnv, cookie: string): Promise<void> {
  const status = (await callService(env, cookie, "compliance.status", {})).json as
    | { policies: { outstanding: { document: string; version: string }[] } }
    | undefined;
  for (const policy of status?.policies.outstanding ?? []) {
    await callService(env, cookie, "compliance.acceptPolicy", policy);
  }
}
