// Actions taken with the network reported off, in Chromium against the reference service: they
// are not sent, they wait; the interface restarted while still offline brings them back from the
// device without sending them; once the network is back each is sent exactly once. The policy
// card is not shown while offline, so its answer is given once the network is back.
//
// While offline, the restarted page's own files are handed over by the test (as the desktop
// shell serves them from the executable), and every call to the service fails as it would
// without a network.

import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { type BrowserContext, chromium, type Page, type Route } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { chromiumFlags, chromiumPath, e2eEnvironment } from "./browser";
import {
  acceptOutstandingPolicies,
  callService,
  freshPage,
  SAMPLE_READER,
  serviceSession,
  settle,
  signIn,
} from "./pages";
import { findDatabase } from "./seeded";

const env = e2eEnvironment();
const serviceBin = process.env.E2E_SERVICE_BIN;
let context: BrowserContext;
const profile = mkdtempSync(join(tmpdir(), "vantoro-e2e-offline-"));

/** Every procedure call the page made (or tried to make), by procedure, in order. */
const calls: string[] = [];
const callsOf = (procedure: string) => calls.filter((name) => name === procedure).length;

function readerInterests(): string[] {
  const rows = execFileSync(
    "sqlite3",
    [
      "-readonly",
      "-json",
      findDatabase(env.dataDir),
      `SELECT genre FROM user_interests WHERE user_id =
         (SELECT id FROM users WHERE email = '${SAMPLE_READER.email}') ORDER BY position`,
    ],
    { encoding: "utf8" },
  );
  return rows.trim() === "" ? [] : (JSON.parse(rows) as { genre: string }[]).map((r) => r.genre);
}

function publish(release: string) {
  if (!serviceBin) throw new Error("E2E_SERVICE_BIN is not set: run through scripts/test-e2e.sh");
  execFileSync(serviceBin, ["--data", env.dataDir, "--seed-only", "--publish-policy", release], {
    stdio: ["ignore", "pipe", "pipe"],
  });
}

let network: "on" | "off" = "on";

/** Counts procedure calls; while the network is off, serves the page's files and fails the rest. */
async function route(route: Route) {
  const url = new URL(route.request().url());
  const service = new URL(env.serviceUrl);
  if (url.host === service.host && url.pathname.startsWith("/rpc/")) {
    calls.push(url.pathname.slice("/rpc/".length).replace("/", "."));
  }
  if (network === "on") return route.continue();
  if (url.origin !== new URL(env.appUrl).origin) return route.abort("internetdisconnected");
  const answer = await fetch(url);
  return route.fulfill({
    status: answer.status,
    headers: Object.fromEntries(answer.headers),
    body: Buffer.from(await answer.arrayBuffer()),
  });
}

async function setNetwork(page: Page, state: "on" | "off") {
  network = state;
  await page.context().setOffline(state === "off");
}

/** The actions kept in the device's copy of the cache. */
const keptActions = (page: Page) =>
  page.evaluate(() => {
    const text = window.localStorage.getItem("query.cache");
    if (!text) return [];
    const snapshot = JSON.parse(JSON.parse(text)) as {
      clientState: { mutations: { mutationKey: unknown; state: { isPaused: boolean } }[] };
    };
    return snapshot.clientState.mutations.map((m) => ({
      key: JSON.stringify(m.mutationKey),
      paused: m.state.isPaused,
    }));
  });

let interestsBefore: string[] = [];

beforeAll(async () => {
  context = await chromium.launchPersistentContext(profile, {
    executablePath: chromiumPath,
    headless: true,
    // Pages the test hands over itself have no address of their own; the browser must still let
    // them call the service on this machine.
    args: [...chromiumFlags, "--disable-features=LocalNetworkAccessChecks"],
  });
  await context.route("**/*", route);
  interestsBefore = readerInterests();
});

afterAll(async () => {
  await context?.close();
  rmSync(profile, { recursive: true, force: true });
  // Leave the sample reader as the other files expect: its interests back, nothing outstanding.
  const cookie = await serviceSession(env, SAMPLE_READER);
  if (interestsBefore.length > 0) {
    await callService(env, cookie, "settings.setInterests", { genres: interestsBefore });
  }
  await acceptOutstandingPolicies(env, cookie);
});

describe("actions taken offline", () => {
  it("wait, survive a restart, and are each sent once when the network is back", async () => {
    expect(interestsBefore.length).toBeGreaterThan(0);
    const version = `e2e-offline-${Date.now()}`;
    publish(`privacy:${version}`);

    const page = await freshPage(context, env.appUrl);
    await page.goto(`${env.appUrl}/sign-in`);
    await settle(page, "/sign-in");
    await signIn(page, SAMPLE_READER.email, SAMPLE_READER.password);
    await settle(page, "/home");
    await page.goto(`${env.appUrl}/interests`);
    await settle(page, "/interests");
    const card = page.getByRole("region", { name: "We've updated our policies" });
    await card.waitFor({ state: "visible", timeout: 20_000 });
    const chips = page.getByRole("group", { name: "Interests" });
    await chips.locator("button").first().waitFor();
    const added = await chips
      .locator('button[aria-pressed="false"]')
      .first()
      .evaluate((chip) => chip.textContent?.trim() ?? "");
    expect(added).not.toBe("");

    // The network drops. The policy card is not shown while offline (so nothing can be accepted
    // then); the reader follows one more genre, which shows at once.
    await setNetwork(page, "off");
    await card.waitFor({ state: "hidden" });
    await chips.getByRole("button", { name: added, exact: true }).click();
    await page.getByText("Waiting for the network.", { exact: false }).waitFor();
    expect(
      await chips.getByRole("button", { name: added, exact: true }).getAttribute("aria-pressed"),
    ).toBe("true");
    const interestsAction = JSON.stringify([["settings", "setInterests"], { type: "mutation" }]);
    await expect
      .poll(() => keptActions(page), { timeout: 10_000 })
      .toEqual([{ key: interestsAction, paused: true }]);
    expect(callsOf("settings.setInterests")).toBe(0);

    // Restarted while still offline: the change comes back from the device and still waits.
    await page.reload();
    await settle(page, "/interests");
    await page.getByText("Waiting for the network.", { exact: false }).waitFor();
    expect(
      await chips.getByRole("button", { name: added, exact: true }).getAttribute("aria-pressed"),
    ).toBe("true");
    expect(await keptActions(page)).toEqual([{ key: interestsAction, paused: true }]);
    expect(await card.count()).toBe(0);
    expect(callsOf("settings.setInterests")).toBe(0);
    expect(readerInterests()).toEqual(interestsBefore);

    // The network is back: the change is sent, once.
    const saved = page.waitForResponse((r) => r.url().endsWith("/rpc/settings/setInterests"));
    await setNetwork(page, "on");
    expect((await saved).ok()).toBe(true);
    // The list as the reader left it: the genres followed before, then the one added.
    const after = readerInterests();
    expect(after.slice(0, -1)).toEqual(interestsBefore);
    expect(after).toHaveLength(interestsBefore.length + 1);
    expect((await saved).request().postDataJSON()).toEqual({ json: { genres: after } });
    await expect.poll(() => keptActions(page), { timeout: 10_000 }).toEqual([]);
    await page.getByText("Waiting for the network.", { exact: false }).waitFor({ state: "hidden" });

    // The card is back with the network; dismissing it accepts the version once.
    await card.waitFor({ state: "visible", timeout: 20_000 });
    const accepted = page.waitForResponse((r) => r.url().endsWith("/rpc/compliance/acceptPolicy"));
    await card.getByRole("button", { name: "Dismiss" }).click();
    expect((await accepted).request().postDataJSON()).toEqual({
      json: { document: "privacy", version },
    });
    await page.waitForTimeout(1_000);
    expect(callsOf("settings.setInterests")).toBe(1);
    expect(callsOf("compliance.acceptPolicy")).toBe(1);
    expect(readerInterests()).toEqual(after);
    await page.close();
  });
});
