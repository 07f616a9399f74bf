import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { LanguageBundles } from "./engine";
import type { LanguageCode } from "./languages";
import { createLocalization, type LanguageStorage } from "./localization";

function bundlesFor(code: string): LanguageBundles {
  return { common: { greeting: `hello-${code}` }, web: { page: `page-${code}` } };
}

interface Setup {
  local?: string | null | Error;
  native?: unknown;
  desktop?: boolean;
  languages?: string[];
  language?: string;
  failing?: LanguageCode[];
}

function setup(opts: Setup = {}) {
  const written = { local: [] as string[], native: [] as string[] };
  const storage: LanguageStorage = {
    readLocal: () => {
      if (opts.local instanceof Error) throw opts.local;
      return opts.local ?? null;
    },
    writeLocal: (code) => {
      written.local.push(code);
    },
    isDesktop: () => opts.desktop ?? false,
    readNative: async () => {
      if (opts.native instanceof Error) throw opts.native;
      return opts.native ?? null;
    },
    writeNative: async (code) => {
      written.native.push(code);
    },
  };
  const loadBundles = vi.fn(async (code: LanguageCode) => {
    if (opts.failing?.includes(code)) throw new Error(`cannot fetch ${code}`);
    return bundlesFor(code);
  });
  const localization = createLocalization({
    loadBundles,
    storage,
    browser: () => ({ languages: opts.languages ?? [], language: opts.language }),
    document: () => document,
  });
  return { localization, loadBundles, written };
}

beforeEach(() => {
  document.documentElement.lang = "en";
  document.documentElement.dir = "";
});

afterEach(() => {
  vi.restoreAllMocks();
});

describe("starting language", () => {
  it.each<[string, Setup, LanguageCode]>([
    ["first supported browser preference", { languages: ["yo-NG", "en-US"] }, "yo"],
    ["unsupported browser preference", { languages: ["fr-FR"] }, "en"],
    ["later supported preference after an unsupported one", { languages: ["fr", "sw-KE"] }, "sw"],
    ["single preferred language when no list", { language: "zu-ZA" }, "zu"],
    ["preference compared without letter case", { languages: ["AR-EG"] }, "ar"],
    ["nothing at all", {}, "en"],
    ["stored value over browser", { local: "ha", languages: ["yo"] }, "ha"],
    [
      "native store over local storage on the desktop",
      { desktop: true, native: "ar", local: "en" },
      "ar",
    ],
    [
      "local storage when the native store is empty",
      { desktop: true, native: null, local: "ig" },
      "ig",
    ],
    [
      "native store ignored outside the desktop",
      { desktop: false, native: "ar", local: "sw" },
      "sw",
    ],
    ["unknown stored code falls to detection", { local: "fr", languages: ["ig-NG"] }, "ig"],
    ["unknown native code falls to detection", { desktop: true, native: "de", local: "ha" }, "en"],
    [
      "failing local storage counts as none",
      { local: new Error("denied"), languages: ["ha"] },
      "ha",
    ],
    [
      "failing native store counts as none",
      { desktop: true, native: new Error("io"), local: "yo" },
      "yo",
    ],
    ["stored code is not normalised", { local: "AR" }, "en"],
  ])("%s", async (_name, opts, expected) => {
    const { localization } = setup(opts);
    await localization.startLocalization();
    expect(localization.currentLanguage()).toBe(expected);
    expect(localization.i18n.language).toBe(expected);
    expect(document.documentElement.lang).toBe(expected);
    expect(document.documentElement.dir).toBe(expected === "ar" ? "rtl" : "ltr");
  });

  it("loads both namespaces of the language and uses them", async () => {
    const { localization, loadBundles } = setup({ languages: ["sw"] });
    await localization.startLocalization();
    expect(loadBundles).toHaveBeenCalledExactlyOnceWith("sw");
    expect(localization.i18n.t("greeting" as never)).toBe("hello-sw");
    expect(localization.i18n.t("web:page" as never)).toBe("page-sw");
  });

  it("never fetches English", async () => {
    const { localization, loadBundles } = setup({ local: "en" });
    await localization.startLocalization();
    expect(loadBundles).not.toHaveBeenCalled();
  });

  it("stays in English, without rejecting, when the texts cannot be fetched", async () => {
    const { localization } = setup({ desktop: true, native: "ar", failing: ["ar"] });
    await expect(localization.startLocalization()).resolves.toBeUndefined();
    expect(localization.currentLanguage()).toBe("en");
    expect(document.documentElement.lang).toBe("en");
    expect(document.documentElement.dir).toBe("ltr");
  });
});

describe("changing the language", () => {
  it("flips direction at once, stores the choice in both stores, and flips back", async () => {
    const { localization, written } = setup({ desktop: true });
    await localization.startLocalization();
    const seen: string[] = [];
    localization.onLanguageChange((lng) => seen.push(lng));

    await localization.changeLanguage("ar");
    expect(document.documentElement.dir).toBe("rtl");
    expect(document.documentElement.lang).toBe("ar");
    expect(localization.currentDirection()).toBe("rtl");

    await localization.changeLanguage("en");
    expect(document.documentElement.dir).toBe("ltr");
    expect(document.documentElement.lang).toBe("en");
    expect(seen).toEqual(["ar", "en"]);
    expect(written).toEqual({ local: ["ar", "en"], native: ["ar", "en"] });
  });

  it("has the new language's texts before anyone hears of the change (no bare keys)", async () => {
    const { localization } = setup();
    await localization.startLocalization();
    const heard: string[] = [];
    localization.onLanguageChange(() => heard.push(localization.i18n.t("web:page" as never)));
    localization.i18n.on("languageChanged", () =>
      heard.push(localization.i18n.t("greeting" as never)),
    );
    await localization.changeLanguage("ha");
    expect(heard).toEqual(expect.arrayContaining(["page-ha", "hello-ha"]));
    expect(heard).toHaveLength(2);
  });

  it("stores only in local storage outside the desktop", async () => {
    const { localization, written } = setup({ desktop: false });
    await localization.changeLanguage("yo");
    expect(written).toEqual({ local: ["yo"], native: [] });
  });

  it("rejects and changes nothing when the texts cannot be fetched", async () => {
    const { localization, written } = setup({ failing: ["zu"] });
    await localization.startLocalization();
    await expect(localization.changeLanguage("zu")).rejects.toThrow("cannot fetch zu");
    expect(localization.currentLanguage()).toBe("en");
    expect(document.documentElement.lang).toBe("en");
    expect(written.local).toEqual([]);
  });

  it("still applies when local storage refuses the write", async () => {
    const { localization } = setup();
    const failing = createLocalization({
      engine: localization.i18n,
      loadBundles: async (code) => bundlesFor(code),
      storage: {
        readLocal: () => null,
        writeLocal: () => {
          throw new Error("quota");
        },
        isDesktop: () => false,
        readNative: async () => null,
        writeNative: async () => {},
      },
      browser: () => undefined,
      document: () => document,
    });
    await failing.changeLanguage("ha");
    expect(failing.currentLanguage()).toBe("ha");
  });

  it("keeps the most recent choice when an earlier one finishes loading later", async () => {
    let release: () => void = () => {};
    const gate = new Promise<void>((resolve) => {
      release = resolve;
    });
    const localization = createLocalization({
      loadBundles: async (code) => {
        if (code === "ar") await gate;
        return bundlesFor(code);
      },
      storage: {
        readLocal: () => null,
        writeLocal: () => {},
        isDesktop: () => false,
        readNative: async () => null,
        writeNative: async () => {},
      },
      browser: () => undefined,
      document: () => document,
    });
    const slow = localization.changeLanguage("ar");
    await localization.changeLanguage("ha");
    release();
    await slow;
    expect(localization.currentLanguage()).toBe("ha");
    expect(document.documentElement.dir).toBe("ltr");
  });

  it("fetches a language once even when asked twice at the same time", async () => {
    const { localization, loadBundles } = setup();
    await Promise.all([localization.changeLanguage("ig"), localization.changeLanguage("ig")]);
    await localization.changeLanguage("en");
    await localization.changeLanguage("ig");
    expect(loadBundles).toHaveBeenCalledTimes(1);
  });
});
