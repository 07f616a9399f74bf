import { readFileSync } from "node:fs";
import { fileURLToPath } from "node:url";
import tailwindcss from "@tailwindcss/vite";
import { tanstackRouter } from "@tanstack/router-plugin/vite";
import react from "@vitejs/plugin-react";
import { defineConfig } from "vite";
import { buildTimeDefines } from "./build-config.ts";
import { bundleBudget } from "./bundle-budget.ts";
import { entryFallback } from "./entry-fallback.ts";

const packageJson = JSON.parse(
  readFileSync(fileURLToPath(new URL("./package.json", import.meta.url)), "utf8"),
) as { version: string };

export default defineConfig({
  plugins: [
    tanstackRouter({
      target: "react",
      routesDirectory: "src/routes",
      generatedRouteTree: "src/routeTree.gen.ts",
      routeFileIgnorePattern: "\\.test\\.",
      autoCodeSplitting: true,
    }),
    react(),
    tailwindcss(),
    // Prints the JavaScript each route needs before it paints; the build fails when the home
    // screen's grows past its budget (gzip bytes).
    // The texts the entry document shows when the interface's code cannot start.
    entryFallback(fileURLToPath(new URL("./locales", import.meta.url))),
    bundleBudget({
      routesDir: fileURLToPath(new URL("./src/routes", import.meta.url)),
      budgets: { "/home": 200_000 },
    }),
  ],
  resolve: { alias: { "@": fileURLToPath(new URL("./src", import.meta.url)) } },
  // The six configuration values are read from the build environment and validated when
  // the interface loads (src/lib/config.ts).
  define: buildTimeDefines(process.env, packageJson.version),
  // Each route's screen is a chunk of its own (the router plugin's automatic splitting), and so
  // is each language's texts; what the first screen needs is checked by the size budget above.
  build: { outDir: "dist", assetsDir: "assets", emptyOutDir: true, chunkSizeWarningLimit: 1024 },
  server: { port: 5173 },
});
