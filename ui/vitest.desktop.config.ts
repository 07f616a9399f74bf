// Desktop tests: the real shell under Xvfb driven through WebKitWebDriver.
// Run through scripts/test-desktop.sh, which starts the display, window manager, session bus,
// keyring and driver and passes their addresses in the environment.
import { fileURLToPath } from "node:url";
import { defineConfig } from "vitest/config";

const resultsDir = process.env.RESULTS_DIR;
const here = (path: string) => fileURLToPath(new URL(path, import.meta.url));

export default defineConfig({
  root: here("../tests/desktop"),
  cacheDir: here("node_modules/.vite-desktop"),
  test: {
    environment: "node",
    globals: true,
    include: ["**/*.test.ts"],
    // One display, one driver, one shell at a time.
    fileParallelism: false,
    maxWorkers: 1,
    testTimeout: 120_000,
    // On a CI machine a test that fails is run once more: the window manager, the keyring and a
    // cold WebKit start on a new machine can miss a deadline once. The retry shows in the output
    // ("retry x1"), and a test that fails twice fails the run.
    retry: process.env.CI ? 1 : 0,
    hookTimeout: 60_000,
    reporters: resultsDir ? ["default", "junit"] : ["default"],
    outputFile: resultsDir ? { junit: `${resultsDir}/desktop.xml` } : undefined,
  },
});
