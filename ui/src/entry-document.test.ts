// The entry document as it ships: its head, its icons, and the inline pre-paint theme script,
// which is taken from index.html and run as the browser runs it.
import { existsSync, readFileSync } from "node:fs";
import { resolve } from "node:path";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

const uiRoot = resolve(import.meta.dirname, "..");
const html = readFileSync(`${uiRoot}/index.html`, "utf8");
const entry = new DOMParser().parseFromString(html, "text/html");
const prepaintSource = entry.getElementById("theme-prepaint")?.textContent ?? "";

describe("entry document", () => {
  it("has the head and body the shell and browsers expect", () => {
    expect(entry.documentElement.lang).toBe("en");
    expect(entry.querySelector("meta[charset]")?.getAttribute("charset")).toBe("UTF-8");
    expect(entry.querySelector('meta[name="viewport"]')?.getAttribute("content")).toBe(
      "width=device-width, initial-scale=1.0",
    );
    expect(entry.title).toBe("Vantoro");
    expect(entry.querySelector('meta[name="theme-color"]')?.getAttribute("content")).toBe(
      "#0b0b0b",
    );
    expect(entry.querySelector('script[type="module"]')?.getAttribute("src")).toBe("/src/main.tsx");
    const body = [...entry.body.children];
    expect(body).toHaveLength(1);
    expect(body[0]?.id).toBe("app");
    expect(body[0]?.childNodes).toHaveLength(0);
  });

  it("links icons that exist in the public folder", () => {
    const hrefs = [...entry.querySelectorAll('link[rel="icon"], link[rel="apple-touch-icon"]')].map(
      (link) => link.getAttribute("href"),
    );
    expect(hrefs).toEqual([
      "/favicon.ico",
      "/favicon-32.png",
      "/favicon-16.png",
      "/icon-512.png",
      "/apple-touch-icon.png",
    ]);
    for (const href of hrefs) expect(existsSync(`${uiRoot}/public${href}`)).toBe(true);
  });

  it("runs the theme script before the module script", () => {
    const scripts = [...entry.head.querySelectorAll("script")];
    expect(scripts.findIndex((s) => s.id === "theme-prepaint")).toBeLessThan(
      scripts.findIndex((s) => s.type === "module"),
    );
  });
});

describe("pre-paint theme", () => {
  type Storage = { getItem(key: string): string | null };

  beforeEach(() => {
    document.documentElement.className = "";
    document.documentElement.style.colorScheme = "";
    document.head.innerHTML = '<meta name="theme-color" content="#0b0b0b" />';
  });
  afterEach(() => {
    vi.restoreAllMocks();
    document.head.innerHTML = "";
  });

  function runPrepaint(storage: () => Storage, systemDark: boolean | "throws") {
    const fakeWindow = {
      get localStorage() {
        return storage();
      },
      matchMedia: (query: string) => {
        if (systemDark === "throws") throw new Error("no media queries");
        expect(query).toBe("(prefers-color-scheme: dark)");
        return { matches: systemDark };
      },
    };
    new Function("window", "document", prepaintSource)(fakeWindow, document);
    const root = document.documentElement;
    return {
      dark: root.classList.contains("dark"),
      colorScheme: root.style.colorScheme,
      themeColor: document.querySelector('meta[name="theme-color"]')?.getAttribute("content"),
    };
  }

  const stored = (value: string | null) => () => ({ getItem: () => value });
  const failing = () => {
    throw new Error("storage disabled");
  };
  const dark = { dark: true, colorScheme: "dark", themeColor: "#0b0b0b" };
  const light = { dark: false, colorScheme: "light", themeColor: "#ffffff" };

  it.each([
    ["dark stored, light system", stored("dark"), false, dark],
    ["light stored, dark system", stored("light"), true, light],
    ["system stored, dark system", stored("system"), true, dark],
    ["nothing stored, dark system", stored(null), true, dark],
    ["nothing stored, light system", stored(null), false, light],
    ["storage failing, dark system", failing, true, dark],
    ["storage failing, light system", failing, false, light],
    ["nothing stored, no media queries", stored(null), "throws" as const, light],
  ])("%s", (_, storage, systemDark, expected) => {
    expect(runPrepaint(storage, systemDark)).toStrictEqual(expected);
  });

  it("removes a dark class left from before when the theme is light", () => {
    document.documentElement.classList.add("dark");
    expect(runPrepaint(stored("light"), true).dark).toBe(false);
  });
});
