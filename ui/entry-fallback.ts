// The view the entry document shows when the interface's own code cannot start at all (its entry
// chunk or one it needs is missing, corrupt or from another version): the screen error view's
// texts for a chunk that did not load, in every language, baked into the document by the build
// so they need nothing else to load. The script `#load-failure` in index.html shows them.
import { readdirSync, readFileSync } from "node:fs";
import { join } from "node:path";
import type { Plugin } from "vite";

export interface FallbackTexts {
  title: string;
  body: string;
  reload: string;
}

/** The texts of every language in `localesDir` (`<code>/web.json`, group `routeError`). */
export function entryFallbackTexts(localesDir: string): Record<string, FallbackTexts> {
  const texts: Record<string, FallbackTexts> = {};
  for (const code of readdirSync(localesDir).sort()) {
    const web = JSON.parse(readFileSync(join(localesDir, code, "web.json"), "utf8")) as {
      routeError?: { title?: unknown; chunkBody?: unknown; reload?: unknown };
    };
    const { title, chunkBody, reload } = web.routeError ?? {};
    if (typeof title !== "string" || typeof chunkBody !== "string" || typeof reload !== "string") {
      throw new Error(`${code}/web.json lacks the texts shown when the interface cannot load`);
    }
    texts[code] = { title, body: chunkBody, reload };
  }
  return texts;
}

/** Vite plugin: adds the texts to the entry document as `#load-failure-texts` (JSON). */
export function entryFallback(localesDir: string): Plugin {
  return {
    name: "vantoro-entry-fallback",
    transformIndexHtml() {
      // "<" escaped so no text can close the script element.
      const json = JSON.stringify(entryFallbackTexts(localesDir)).replace(/</g, "\\u003c");
      return [
        {
          tag: "script",
          attrs: { id: "load-failure-texts", type: "application/json" },
          children: json,
          injectTo: "head",
        },
      ];
    },
  };
}
