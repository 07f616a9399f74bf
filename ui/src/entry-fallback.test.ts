// The entry document's fallback for an interface whose code never started: the script is taken
// from index.html and run as the browser runs it, with the texts the build adds.
import { readFileSync } from "node:fs";
import { resolve } from "node:path";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { entryFallback, entryFallbackTexts } from "../entry-fallback";

const uiRoot = resolve(import.meta.dirname, "..");
const localesDir = `${uiRoot}/locales`;
const html = readFileSync(`${uiRoot}/index.html`, "utf8");
const entry = new DOMParser().parseFromString(html, "text/html");
const fallbackSource = entry.getElementById("load-failure")?.textContent ?? "";

interface Page {
  started?: boolean;
  stored?: string | null | "throws";
  languages?: string[];
  texts?: string;
}

/** Runs the fallback script in a page, then fires the page's load event. */
function loadPage({ started = false, stored = null, languages = ["en-US"], texts }: Page) {
  const listeners: (() => void)[] = [];
  const reload = vi.fn();
  const fakeWindow = {
    __VANTORO_STARTED__: started,
    addEventListener: (type: string, listener: () => void) => {
      if (type === "load") listeners.push(listener);
    },
    get localStorage() {
      return {
        getItem: () => {
          if (stored === "throws") throw new Error("storage disabled");
          return stored;
        },
      };
    },
    navigator: { languages, language: languages[0] },
    location: { reload },
  };
  document.head.innerHTML = "";
  document.body.innerHTML = '<div id="app"></div>';
  const json = document.createElement("script");
  json.id = "load-failure-texts";
  json.type = "application/json";
  json.textContent = texts ?? JSON.stringify(entryFallbackTexts(localesDir));
  document.head.appendChild(json);
  new Function("window", "document", fallbackSource)(fakeWindow, document);
  for (const listener of listeners) listener();
  return { reload, view: document.querySelector('#app [role="alert"]') };
}

beforeEach(() => {
  document.documentElement.lang = "en";
  document.documentElement.dir = "";
});
afterEach(() => {
  document.head.innerHTML = "";
  document.body.innerHTML = "";
});

describe("entry fallback", () => {
  it("shows nothing when the interface started", () => {
    expect(loadPage({ started: true }).view).toBeNull();
    expect(document.getElementById("app")?.childNodes).toHaveLength(0);
  });

  it("without a start, says the interface did not load and reloads on request", () => {
    const { view, reload } = loadPage({});
    expect(view?.querySelector("h1")?.textContent).toBe("Something went wrong");
    expect(view?.querySelector("p")?.textContent).toMatch(/^Part of Vantoro didn't load/);
    const button = view?.querySelector("button");
    expect(button?.textContent).toBe("Reload");
    button?.click();
    expect(reload).toHaveBeenCalledTimes(1);
  });

  it.each([
    ["the stored language", { stored: "ar", languages: ["sw-KE"] }, "ar", "rtl", "إعادة التحميل"],
    [
      "the preferred language",
      { stored: null, languages: ["fr-FR", "sw-KE"] },
      "sw",
      "ltr",
      "Pakia upya",
    ],
    ["an unknown stored code", { stored: "xx", languages: ["yo-NG"] }, "yo", "ltr", "Tún gbé e"],
    [
      "storage failing",
      { stored: "throws" as const, languages: ["zu"] },
      "zu",
      "ltr",
      "Layisha kabusha",
    ],
    ["nothing that matches", { stored: null, languages: ["fr-FR"] }, "en", "ltr", "Reload"],
  ])("speaks %s", (_, page, lang, dir, reload) => {
    const { view } = loadPage(page);
    expect(document.documentElement.lang).toBe(lang);
    expect(document.documentElement.dir).toBe(dir);
    expect(view?.querySelector("button")?.textContent).toBe(reload);
  });

  it("shows nothing rather than failing when the texts are missing or unreadable", () => {
    expect(loadPage({ texts: "not json" }).view).toBeNull();
  });

  it("the build adds every language's texts to the document, safe inside a script element", () => {
    const plugin = entryFallback(localesDir);
    const transform = plugin.transformIndexHtml as () => {
      tag: string;
      attrs: Record<string, string>;
      children: string;
    }[];
    const [tag] = transform();
    expect(tag?.attrs).toEqual({ id: "load-failure-texts", type: "application/json" });
    expect(tag?.children).not.toContain("<");
    const texts = JSON.parse(tag?.children ?? "{}");
    expect(Object.keys(texts)).toEqual(["ar", "en", "ha", "ig", "sw", "yo", "zu"]);
    for (const t of Object.values(texts)) {
      expect(t).toEqual({
        title: expect.any(String),
        body: expect.any(String),
        reload: expect.any(String),
      });
    }
  });
});
