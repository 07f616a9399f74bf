import { fileURLToPath } from "node:url";
import { defineConfig } from "vitest/config";

const resultsDir = process.env.RESULTS_DIR;

export default defineConfig({
  resolve: { alias: { "@": fileURLToPath(new URL("./src", import.meta.url)) } },
  test: {
    environment: "happy-dom",
    include: ["src/**/*.test.{ts,tsx}"],
    setupFiles: ["./tests/setup.ts"],
    reporters: resultsDir ? ["default", "junit"] : ["default"],
    outputFile: resultsDir ? { junit: `${resultsDir}/ui-unit.xml` } : undefined,
  },
});
