// Builds the transport probe page the way the interface is built: same aliases and the same
// build-time configuration values, read from the environment.

import { readFileSync } from "node:fs";
import { fileURLToPath } from "node:url";
import { defineConfig } from "vite";
import { buildTimeDefines } from "../../../build-config.ts";

const ui = new URL("../../../", import.meta.url);
const packageJson = JSON.parse(readFileSync(new URL("package.json", ui), "utf8")) as {
  version: string;
};

export default defineConfig({
  root: fileURLToPath(new URL(".", import.meta.url)),
  base: "/__e2e/",
  resolve: { alias: { "@": fileURLToPath(new URL("src", ui)) } },
  define: buildTimeDefines(process.env, packageJson.version),
  build: {
    outDir: process.env.E2E_PROBE_OUT ?? fileURLToPath(new URL("../build/e2e/probe", ui)),
    emptyOutDir: true,
  },
});
