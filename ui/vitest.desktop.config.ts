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
    hookTimeout: 60_000,
    reporters: resultsDir ? ["default", "junit"] : ["default"],
    outputFile: resultsDir ? { junit: `${resultsDir}/desktop.xml` } : undefined,
  },
});
