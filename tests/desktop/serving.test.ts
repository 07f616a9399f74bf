// The interface files as the webview receives them from the app origin: client-side routes
// load the entry document (so a reload on any screen works) and assets keep their types.
import { type AppRun, startApp, stopApp, waitFor } from "./lib/app";

let run: AppRun | undefined;
beforeAll(async () => {
  run = await startApp();
});
afterAll(() => stopApp(run));

const session = () => (run as AppRun).session;

/** Fetches a path of the app origin from inside the page. */
function fetchFromPage(path: string) {
  return session().executeAsync(
    `const [path, done] = arguments;
     fetch(path).then(async (r) => done({ status: r.status, type: r.headers.get("content-type"), body: await r.text() }),
                      (e) => done({ error: String(e) }));`,
    [path],
  ) as Promise<{ status: number; type: string | null; body: string; error?: string }>;
}

/** The app origin as the page sees it (a custom scheme has an opaque `origin`). */
const appBase = () => session().execute("return location.protocol + '//' + location.host") as Promise<string>;

const booted = () =>
  session().execute(
    `return document.documentElement.dataset.shell === "desktop" &&
            document.getElementById("app")?.childElementCount > 0`,
  );

describe("client-side routes", () => {
  test.each(["/settings", "/book/abc", "/book/abc/", "/book/%61bc", "/", "/index.html", "/index"])(
    "%s is answered with the entry document",
    async (path) => {
      const entry = await fetchFromPage("/index.html");
      expect(entry.status).toBe(200);
      expect(entry.type).toMatch(/^text\/html/);
      expect(entry.body).toContain('id="app"');
      const answer = await fetchFromPage(path);
      expect(answer).toEqual(entry);
    },
  );

  test.each(["/settings", "/book/abc"])("loading %s, then reloading the screen it shows, boots the interface", async (path) => {
    const base = await appBase();
    await session().navigate(`${base}${path}`);
    await waitFor("the interface to boot", booted);
    // The document was loaded for that very address (route guards may move on from it after).
    expect(await session().execute(`return performance.getEntriesByType("navigation")[0].name`)).toBe(`${base}${path}`);
    const shown = await session().currentUrl();
    await session().refresh();
    await waitFor("the interface to boot again", booted);
    expect(await session().execute(`return performance.getEntriesByType("navigation")[0].name`)).toBe(shown);
  });
});

describe("assets", () => {
  test("scripts and style sheets of the entry document keep their content types", async () => {
    const refs = (await session().execute(`return {
      scripts: [...document.querySelectorAll("script[src]")].map((s) => new URL(s.src).pathname),
      styles: [...document.querySelectorAll("link[rel=stylesheet]")].map((l) => new URL(l.href).pathname) }`)) as {
      scripts: string[];
      styles: string[];
    };
    expect(refs.scripts.length).toBeGreaterThan(0);
    const entry = await fetchFromPage("/index.html");
    for (const [paths, type] of [
      [refs.scripts, "text/javascript"],
      [refs.styles, "text/css"],
    ] as const) {
      for (const path of paths) {
        expect(path).toMatch(/^\/assets\//);
        const answer = await fetchFromPage(path);
        expect({ path, status: answer.status, type: answer.type?.split(";")[0] }).toEqual({ path, status: 200, type });
        expect(answer.body).not.toBe(entry.body);
      }
    }
  });

  test("the icons the entry document names are served with their image types", async () => {
    const icons = (await session().execute(
      `return [...document.querySelectorAll("link[rel~=icon], link[rel=apple-touch-icon]")].map((l) => new URL(l.href).pathname)`,
    )) as string[];
    expect(icons.length).toBeGreaterThan(0);
    const types: Record<string, string> = { ico: "image/vnd.microsoft.icon", png: "image/png", webp: "image/webp" };
    for (const path of new Set(icons)) {
      const answer = await fetchFromPage(path);
      const expected = types[path.split(".").pop() ?? ""] ?? "unknown icon format";
      expect({ path, status: answer.status, type: answer.type }).toEqual({ path, status: 200, type: expected });
    }
  });
});
