// Launches Debian's Chromium through playwright-core with a fresh profile for each launch.

import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { type BrowserContext, chromium } from "playwright-core";

export const chromiumPath = process.env.CHROMIUM_PATH ?? "/usr/bin/chromium";

export const chromiumFlags = [
  "--headless",
  "--no-sandbox",
  "--disable-gpu",
  "--disable-background-networking",
  "--disable-component-update",
  "--disable-sync",
  "--no-first-run",
];

export interface Browser {
  readonly context: BrowserContext;
  close(): Promise<void>;
}

export async function launchBrowser(): Promise<Browser> {
  const profile = mkdtempSync(join(tmpdir(), "vantoro-e2e-profile-"));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: chromiumPath,
    headless: true,
    args: chromiumFlags,
  });
  return {
    context,
    close: async () => {
      await context.close();
      rmSync(profile, { recursive: true, force: true });
    },
  };
}

/** Addresses the end-to-end script hands over. */
export function e2eEnvironment() {
  const read = (name: string) => {
    const value = process.env[name];
    if (!value)
      throw new Error(`${name} is not set: run the end-to-end tests with scripts/test-e2e.sh`);
    return value;
  };
  return {
    /** The static server with the built interface (and the test pages under /__e2e/). */
    appUrl: read("E2E_APP_URL"),
    /** The reference service the interface was built for. */
    serviceUrl: read("E2E_SERVICE_URL"),
    /** The service's data folder, holding its database. */
    dataDir: read("E2E_DATA_DIR"),
  };
}
