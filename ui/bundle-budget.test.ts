import { describe, expect, it, vi } from "vitest";
import {
  budgetProblems,
  bundleBudget,
  type ChunkFacts,
  chunkFacts,
  formatReport,
  routePath,
  routeSizes,
} from "./bundle-budget";

const ROUTES = "/app/src/routes";
const route = (file: string, part?: string) =>
  `${ROUTES}/${file}${part ? `?tsr-split=${part}` : ""}`;

function chunk(
  fileName: string,
  gzipBytes: number,
  moduleIds: string[] = [],
  imports: string[] = [],
  isEntry = false,
): ChunkFacts {
  return { fileName, bytes: gzipBytes * 4, gzipBytes, imports, isEntry, moduleIds };
}

// A small build: the entry holds the route modules' guards and the libraries it imports; each
// screen is its own chunk; the signed-in layout's view and one screen share a chunk; a language's
// texts are fetched on demand and imported by nobody statically.
const build: ChunkFacts[] = [
  chunk(
    "index.js",
    100,
    [
      "/app/src/main.tsx",
      route("__root.tsx"),
      route("_app.tsx"),
      route("_app/home.tsx"),
      route("_app/book.$workId.tsx"),
      route("_auth.tsx"),
      route("_auth/sign-in.tsx"),
      route("index.tsx"),
      route("guards.test.tsx"),
    ],
    ["react.js"],
    true,
  ),
  chunk("react.js", 50, ["/app/node_modules/react-dom/index.js"]),
  chunk("layout.js", 20, [route("_app.tsx", "component")], ["shared.js"]),
  chunk("home.js", 5, [route("_app/home.tsx", "component")], ["shared.js"]),
  chunk("shared.js", 7, ["/app/src/components/page-header.tsx"]),
  chunk("book.js", 9, [route("_app/book.$workId.tsx", "component")], ["shared.js"]),
  chunk("sign-in.js", 11, [route("_auth/sign-in.tsx", "component")]),
  chunk("ar-common.js", 30, ["/app/locales/ar/common.json"]),
];

describe("route sizes", () => {
  const sizes = routeSizes(build, ROUTES);
  const sizeOf = (path: string) => sizes.find((s) => s.path === path);

  it("lists every screen by address, without the root, the layouts or test files", () => {
    expect(sizes.map((s) => [s.path, s.file])).toEqual([
      ["/", "index.tsx"],
      ["/book/$workId", "_app/book.$workId.tsx"],
      ["/home", "_app/home.tsx"],
      ["/sign-in", "_auth/sign-in.tsx"],
    ]);
  });

  it("counts the entry, the route and its layouts with their static imports, each chunk once", () => {
    const home = sizeOf("/home");
    expect(home?.chunks).toEqual(["home.js", "index.js", "layout.js", "react.js", "shared.js"]);
    expect(home?.gzipBytes).toBe(100 + 50 + 20 + 5 + 7);
    expect(home?.bytes).toBe((100 + 50 + 20 + 5 + 7) * 4);
  });

  it("leaves out other screens, other layouts and texts fetched on demand", () => {
    expect(sizeOf("/sign-in")?.chunks).toEqual(["index.js", "react.js", "sign-in.js"]);
    expect(sizeOf("/")?.chunks).toEqual(["index.js", "react.js"]);
    for (const s of sizes) expect(s.chunks).not.toContain("ar-common.js");
  });

  it.each([
    ["_app/book.$workId.tsx", "/book/$workId"],
    ["_auth/sign-in.tsx", "/sign-in"],
    ["index.tsx", "/"],
    ["get-app.tsx", "/get-app"],
    ["_app/settings/index.tsx", "/settings"],
  ])("the address of %s is %s", (file, path) => {
    expect(routePath(file)).toBe(path);
  });

  it("measures a chunk's code raw and gzip-compressed", () => {
    const code = "export const a = 1;\n".repeat(200);
    const facts = chunkFacts({
      fileName: "a.js",
      code,
      imports: [],
      isEntry: false,
      moduleIds: [],
    });
    expect(facts.bytes).toBe(code.length);
    expect(facts.gzipBytes).toBeLessThan(facts.bytes / 10);
    expect(facts.gzipBytes).toBeGreaterThan(0);
  });
});

describe("budgets", () => {
  const sizes = routeSizes(build, ROUTES);

  it.each([
    ["exactly at the budget", 182, []],
    ["one byte over", 181, ["/home: 0.2 kB gzip is over its budget of 0.2 kB (0.0 kB too much)"]],
  ])("a route %s", (_, limit, problems) => {
    expect(budgetProblems(sizes, { "/home": limit })).toEqual(problems);
  });

  it("a budget for an address the build does not have is a problem, not a pass", () => {
    expect(budgetProblems(sizes, { "/hom": 1_000_000 })).toEqual([
      "/hom: no such route in the build, so its budget cannot be checked",
    ]);
  });

  it("the report names every route with its sizes and the budgeted ones with their budget", () => {
    const report = formatReport(sizes, { "/home": 200_000 }).split("\n");
    expect(report[0]).toBe("JavaScript to paint each route (gzip / raw):");
    expect(report).toHaveLength(1 + sizes.length);
    expect(report.find((l) => l.includes("/home"))).toMatch(
      /\/home\s+0\.2 kB \/\s+0\.7 kB {2}budget 200\.0 kB$/,
    );
    expect(report.find((l) => l.includes("/sign-in"))).not.toContain("budget");
  });
});

describe("build plugin", () => {
  function bundleOf(homeCode: string) {
    const entry = {
      type: "chunk" as const,
      fileName: "index.js",
      code: "console.log(1)",
      imports: [],
      isEntry: true,
      moduleIds: [route("__root.tsx"), route("_app/home.tsx")],
    };
    const home = {
      type: "chunk" as const,
      fileName: "home.js",
      code: homeCode,
      imports: [],
      isEntry: false,
      moduleIds: [route("_app/home.tsx", "component")],
    };
    const css = { type: "asset" as const, fileName: "index.css", source: "body{}" };
    return { "index.js": entry, "home.js": home, "index.css": css };
  }

  function run(homeCode: string, budget: number) {
    const plugin = bundleBudget({ routesDir: ROUTES, budgets: { "/home": budget } });
    const error = vi.fn((message: string) => {
      throw new Error(message);
    });
    const log = vi.spyOn(console, "log").mockImplementation(() => {});
    const hook = plugin.generateBundle as unknown as (
      this: { error: typeof error },
      output: unknown,
      bundle: unknown,
    ) => void;
    try {
      hook.call({ error }, {}, bundleOf(homeCode));
      return { failure: null, printed: log.mock.calls.flat().join("\n") };
    } catch (e) {
      return { failure: (e as Error).message, printed: log.mock.calls.flat().join("\n") };
    } finally {
      log.mockRestore();
    }
  }

  it("prints the sizes and lets a build within its budget pass", () => {
    const { failure, printed } = run("export const x = 1;", 10_000);
    expect(failure).toBeNull();
    expect(printed).toMatch(/\/home\s+0\.\d kB/);
  });

  it("fails the build when the route grows past its budget", () => {
    // Pseudo-random text barely compresses, so its gzip size stays near its raw size.
    let seed = 42;
    const bytes = Buffer.from(
      Array.from({ length: 4000 }, () => {
        seed = (seed * 1103515245 + 12345) % 2 ** 31;
        return seed >> 23;
      }),
    );
    const noisy = `export const x = "${bytes.toString("base64")}";`;
    const { failure, printed } = run(noisy, 2_000);
    expect(failure).toMatch(/^The interface is over its size budget:\n {2}\/home: [\d.]+ kB gzip/);
    expect(printed).toContain("/home");
  });
});
