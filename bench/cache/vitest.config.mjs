// Runs the cache benchmark with the interface's own modules (resolved through `@/`), in the same
// page environment as the unit tests, so that the snapshot goes through the real store fallback.
import { fileURLToPath } from "node:url";

const here = (path) => fileURLToPath(new URL(path, import.meta.url));

export default {
  root: here("."),
  cacheDir: here("../../ui/node_modules/.vite-bench-cache"),
  resolve: { alias: { "@": here("../../ui/src") } },
  test: {
    environment: "happy-dom",
    include: ["measure.ts"],
    testTimeout: 600_000,
    // One worker: nothing else competes for the two cores while measuring.
    fileParallelism: false,
    maxWorkers: 1,
  },
};
