// End-to-end tests: run by scripts/test-e2e.sh once the reference service and the built
// interface are being served; they drive Chromium through playwright-core.
import { defineConfig } from "vitest/config";

const resultsDir = process.env.RESULTS_DIR;

export default defineConfig({
  test: {
    environment: "node",
    include: ["tests/e2e/**/*.test.ts"],
    fileParallelism: false,
    testTimeout: 60_000,
    hookTimeout: 60_000,
    reporters: resultsDir ? ["default", "junit"] : ["default"],
    outputFile: resultsDir ? { junit: `${resultsDir}/e2e.xml` } : undefined,
  },
});
