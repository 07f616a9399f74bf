import { fileURLToPath } from "node:url";
import { defineConfig } from "vitest/config";
import { buildTimeDefines } from "./build-config.ts";

const resultsDir = process.env.RESULTS_DIR;

export default defineConfig({
  resolve: { alias: { "@": fileURLToPath(new URL("./src", import.meta.url)) } },
  // Unit tests run against a fixed, valid configuration, whatever the shell's environment holds.
  define: buildTimeDefines(
    {
      SERVER_URL: "http://127.0.0.1:18787",
      STAGE: "test",
    },
    "0.2.0",
  ),
  test: {
    environment: "happy-dom",
    include: ["src/**/*.test.{ts,tsx}", "*.test.ts"],
    setupFiles: ["./tests/setup.ts"],
    reporters: resultsDir ? ["default", "junit"] : ["default"],
    outputFile: resultsDir ? { junit: `${resultsDir}/ui-unit.xml` } : undefined,
  },
});
