// Build-time size check. After every production build it prints, for each route, the JavaScript
// the browser must load to paint it (the entry chunk, the chunks of the route and of its layouts,
// and everything those import statically; chunks fetched on demand, such as the other languages'
// texts, are not counted), compressed as they travel (gzip) and raw. A route over its budget
// fails the build. Sizes depend only on the build output, so the check is deterministic.
import { relative, sep } from "node:path";
import { gzipSync } from "node:zlib";
import type { Plugin } from "vite";

/** What the check needs to know about one output chunk. */
export interface ChunkFacts {
  fileName: string;
  /** Raw size in bytes. */
  bytes: number;
  /** Size in bytes after gzip at the highest level. */
  gzipBytes: number;
  /** File names of the chunks it imports statically. */
  imports: readonly string[];
  isEntry: boolean;
  /** Ids of the modules bundled into it (absolute paths, possibly with a query). */
  moduleIds: readonly string[];
}

export interface RouteSize {
  /** The route's address, parameters as `$name` (for example `/book/$workId`). */
  path: string;
  /** The route module, relative to the routes folder. */
  file: string;
  bytes: number;
  gzipBytes: number;
  chunks: string[];
}

/** Budgets in bytes of gzip, by route address. */
export type Budgets = Readonly<Record<string, number>>;

const ROOT_ROUTE = "__root";

/** Measures a chunk's code. */
export function chunkFacts(chunk: {
  fileName: string;
  code: string;
  imports: readonly string[];
  isEntry: boolean;
  moduleIds: readonly string[];
}): ChunkFacts {
  const data = Buffer.from(chunk.code, "utf8");
  return {
    fileName: chunk.fileName,
    bytes: data.length,
    gzipBytes: gzipSync(data, { level: 9 }).length,
    imports: chunk.imports,
    isEntry: chunk.isEntry,
    moduleIds: chunk.moduleIds,
  };
}

/**
 * A route module's path tokens: `_app/book.$workId.tsx` → `_app`, `book`, `$workId`. Folders and
 * dots both nest, so a layout's tokens are a prefix of its children's.
 */
function tokensOf(file: string): string[] {
  return file.replace(/\.[cm]?[jt]sx?$/, "").split(/[/.]/);
}

/** The address of a route module: path-less layouts (`_name`) and `index` add no segment. */
export function routePath(file: string): string {
  const segments = tokensOf(file).filter((t) => !t.startsWith("_") && t !== "index");
  return `/${segments.join("/")}`;
}

function isPrefix(prefix: readonly string[], of: readonly string[]): boolean {
  return prefix.length < of.length && prefix.every((t, i) => t === of[i]);
}

/** Every chunk `start` needs before it runs: itself and its static imports, transitively. */
function staticClosure(start: Iterable<string>, byName: Map<string, ChunkFacts>): Set<string> {
  const seen = new Set<string>();
  const queue = [...start];
  while (queue.length > 0) {
    const name = queue.pop() as string;
    if (seen.has(name)) continue;
    const chunk = byName.get(name);
    if (!chunk) continue;
    seen.add(name);
    queue.push(...chunk.imports);
  }
  return seen;
}

/**
 * The JavaScript needed to paint each leaf route (a route module that is no other's layout),
 * sorted by address.
 */
export function routeSizes(chunks: readonly ChunkFacts[], routesDir: string): RouteSize[] {
  const byName = new Map(chunks.map((c) => [c.fileName, c]));
  // Route module → the chunks holding any part of it (the module itself, its split parts).
  const holders = new Map<string, Set<string>>();
  for (const chunk of chunks) {
    for (const id of chunk.moduleIds) {
      const path = id.replace(/\?.*$/, "");
      const rel = relative(routesDir, path);
      if (rel.startsWith("..") || rel.startsWith(sep) || /\.test\./.test(rel)) continue;
      const file = rel.split(sep).join("/");
      if (!holders.has(file)) holders.set(file, new Set());
      holders.get(file)?.add(chunk.fileName);
    }
  }
  const files = [...holders.keys()];
  const tokens = new Map(files.map((f) => [f, tokensOf(f)]));
  const isRoot = (f: string) => tokens.get(f)?.join(".") === ROOT_ROUTE;
  const layoutsOf = (file: string) =>
    files.filter((f) => isRoot(f) || isPrefix(tokens.get(f) ?? [], tokens.get(file) ?? []));
  const leaves = files.filter(
    (f) => !isRoot(f) && !files.some((other) => layoutsOf(other).includes(f)),
  );
  const entries = chunks.filter((c) => c.isEntry).map((c) => c.fileName);

  return leaves
    .map((file) => {
      const start = new Set(entries);
      for (const part of [file, ...layoutsOf(file)]) {
        for (const name of holders.get(part) ?? []) start.add(name);
      }
      const needed = [...staticClosure(start, byName)].sort();
      let bytes = 0;
      let gzipBytes = 0;
      for (const name of needed) {
        const chunk = byName.get(name);
        bytes += chunk?.bytes ?? 0;
        gzipBytes += chunk?.gzipBytes ?? 0;
      }
      return { path: routePath(file), file, bytes, gzipBytes, chunks: needed };
    })
    .sort((a, b) => a.path.localeCompare(b.path) || a.file.localeCompare(b.file));
}

/** One line per route over its budget, and one per budget that names no route. */
export function budgetProblems(sizes: readonly RouteSize[], budgets: Budgets): string[] {
  const problems: string[] = [];
  for (const [path, limit] of Object.entries(budgets)) {
    const route = sizes.find((s) => s.path === path);
    if (!route)
      problems.push(`${path}: no such route in the build, so its budget cannot be checked`);
    else if (route.gzipBytes > limit) {
      problems.push(
        `${path}: ${kb(route.gzipBytes)} gzip is over its budget of ${kb(limit)} ` +
          `(${kb(route.gzipBytes - limit)} too much)`,
      );
    }
  }
  return problems;
}

const kb = (bytes: number) => `${(bytes / 1000).toFixed(1)} kB`;

/** The per-route table printed after a build. */
export function formatReport(sizes: readonly RouteSize[], budgets: Budgets): string {
  const width = Math.max(5, ...sizes.map((s) => s.path.length));
  const lines = [
    "JavaScript to paint each route (gzip / raw):",
    ...sizes.map((s) => {
      const limit = budgets[s.path];
      const note = limit === undefined ? "" : `  budget ${kb(limit)}`;
      return `  ${s.path.padEnd(width)}  ${kb(s.gzipBytes).padStart(9)} / ${kb(s.bytes).padStart(9)}${note}`;
    }),
  ];
  return lines.join("\n");
}

/** Vite plugin: prints the per-route sizes of a build and fails it when a budget is exceeded. */
export function bundleBudget(options: { routesDir: string; budgets: Budgets }): Plugin {
  return {
    name: "vantoro-bundle-budget",
    apply: "build",
    generateBundle(_output, bundle) {
      const chunks: ChunkFacts[] = [];
      for (const item of Object.values(bundle)) {
        if (item.type === "chunk") chunks.push(chunkFacts(item));
      }
      const sizes = routeSizes(chunks, options.routesDir);
      console.log(formatReport(sizes, options.budgets));
      const problems = budgetProblems(sizes, options.budgets);
      if (problems.length > 0) {
        this.error(`The interface is over its size budget:\n  ${problems.join("\n  ")}`);
      }
    },
  };
}
