import type { LanguageBundles } from "./engine";
import type { LanguageCode } from "./languages";

type JsonModule = { default: Record<string, unknown> };
type Loader = () => Promise<[JsonModule, JsonModule]>;

// One explicit import per file so that each bundle becomes its own chunk, fetched only when
// its language is first needed. English is compiled in and never fetched.
const loaders: Record<Exclude<LanguageCode, "en">, Loader> = {
  ar: () =>
    Promise.all([
      import("../../../locales/ar/common.json"),
      import("../../../locales/ar/web.json"),
    ]),
  ha: () =>
    Promise.all([
      import("../../../locales/ha/common.json"),
      import("../../../locales/ha/web.json"),
    ]),
  ig: () =>
    Promise.all([
      import("../../../locales/ig/common.json"),
      import("../../../locales/ig/web.json"),
    ]),
  yo: () =>
    Promise.all([
      import("../../../locales/yo/common.json"),
      import("../../../locales/yo/web.json"),
    ]),
  sw: () =>
    Promise.all([
      import("../../../locales/sw/common.json"),
      import("../../../locales/sw/web.json"),
    ]),
  zu: () =>
    Promise.all([
      import("../../../locales/zu/common.json"),
      import("../../../locales/zu/web.json"),
    ]),
};

/** Fetches both namespaces of a language other than English, in parallel. */
export async function loadBundles(code: Exclude<LanguageCode, "en">): Promise<LanguageBundles> {
  const [common, web] = await loaders[code]();
  return { common: common.default, web: web.default };
}
