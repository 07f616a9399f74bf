import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import {
  createThemeController,
  THEME_KEY,
  type ThemeEnvironment,
  type ThemePreference,
} from "./theme";

class FakeMedia extends EventTarget {
  constructor(public matches: boolean) {
    super();
  }
  flip(matches: boolean) {
    this.matches = matches;
    this.dispatchEvent(new Event("change"));
  }
}

function setup(opts: { stored?: string | null; dark?: boolean; storageFails?: boolean } = {}) {
  const values = new Map<string, string>();
  if (opts.stored != null) values.set(THEME_KEY, opts.stored);
  const storage = {
    getItem: (k: string) => {
      if (opts.storageFails) throw new Error("denied");
      return values.get(k) ?? null;
    },
    setItem: (k: string, v: string) => {
      if (opts.storageFails) throw new Error("denied");
      values.set(k, v);
    },
  };
  const media = new FakeMedia(opts.dark ?? false);
  const env: ThemeEnvironment = {
    document,
    window,
    storage: () => storage,
    matchMedia: () => media as unknown as MediaQueryList,
  };
  const theme = createThemeController(env);
  return { theme, media, values };
}

const root = () => document.documentElement;
const themeColor = () =>
  document.querySelector<HTMLMetaElement>('meta[name="theme-color"]')?.content;
const suppressor = () => document.head.querySelector("style[data-theme-switch]");

beforeEach(() => {
  vi.useFakeTimers();
  root().className = "";
  root().style.colorScheme = "";
  document.head.innerHTML = '<meta name="theme-color" content="#0b0b0b">';
});

afterEach(() => {
  vi.useRealTimers();
});

describe("starting theme", () => {
  it.each<
    [
      string,
      { stored?: string | null; dark?: boolean; storageFails?: boolean },
      ThemePreference,
      "light" | "dark",
    ]
  >([
    ["stored dark on a light system", { stored: "dark", dark: false }, "dark", "dark"],
    ["stored light on a dark system", { stored: "light", dark: true }, "light", "light"],
    ["nothing stored, dark system", { dark: true }, "system", "dark"],
    ["nothing stored, light system", { dark: false }, "system", "light"],
    ["unknown stored value", { stored: "sepia", dark: true }, "system", "dark"],
    ["unreadable storage", { stored: "light", dark: true, storageFails: true }, "system", "dark"],
  ])("%s", (_name, opts, preference, resolved) => {
    const { theme } = setup(opts);
    theme.start();
    expect(theme.getState()).toEqual({ preference, resolved });
    expect(root().classList.contains(resolved)).toBe(true);
    expect(root().classList.contains(resolved === "dark" ? "light" : "dark")).toBe(false);
    expect(root().style.colorScheme).toBe(resolved);
    expect(themeColor()).toBe(resolved === "dark" ? "#0b0b0b" : "#ffffff");
    theme.stop();
  });
});

describe("choosing a theme", () => {
  it("turns a dark system light without transitions, stores the choice and sets the colour", () => {
    const { theme, values } = setup({ dark: true });
    theme.start();
    vi.runAllTimers();
    const seen = vi.fn();
    theme.subscribe(seen);

    theme.setPreference("light");
    expect(root().classList.contains("light")).toBe(true);
    expect(root().classList.contains("dark")).toBe(false);
    expect(themeColor()).toBe("#ffffff");
    expect(values.get(THEME_KEY)).toBe("light");
    expect(seen).toHaveBeenCalledTimes(1);
    expect(suppressor()?.textContent).toContain("transition:none");
    vi.runAllTimers();
    expect(suppressor()).toBeNull();
    theme.stop();
  });

  it("still applies when storage refuses the write", () => {
    const { theme } = setup({ storageFails: true });
    theme.start();
    theme.setPreference("dark");
    expect(theme.getState().resolved).toBe("dark");
    expect(root().classList.contains("dark")).toBe(true);
    theme.stop();
  });
});

describe("following the system", () => {
  it("applies an OS change at once while the preference is system", () => {
    const { theme, media } = setup({ dark: false });
    theme.start();
    media.flip(true);
    expect(theme.getState().resolved).toBe("dark");
    expect(root().classList.contains("dark")).toBe(true);
    expect(themeColor()).toBe("#0b0b0b");
    theme.stop();
  });

  it("ignores OS changes under an explicit preference", () => {
    const { theme, media } = setup({ stored: "light", dark: false });
    theme.start();
    media.flip(true);
    expect(theme.getState().resolved).toBe("light");
    expect(root().classList.contains("light")).toBe(true);
    theme.stop();
  });

  it("stops following after stop", () => {
    const { theme, media } = setup({ dark: false });
    theme.start();
    theme.stop();
    media.flip(true);
    expect(theme.getState().resolved).toBe("light");
  });
});

describe("changes made by other pages", () => {
  const storageEvent = (key: string | null, newValue: string | null) =>
    new StorageEvent("storage", { key, newValue });

  it.each<[string, string | null, string | null, ThemePreference]>([
    ["another page chooses dark", THEME_KEY, "dark", "dark"],
    ["another page removes the key", THEME_KEY, null, "system"],
    ["another page clears its storage", null, null, "system"],
  ])("%s", (_name, key, newValue, preference) => {
    const { theme } = setup({ stored: "light", dark: true });
    theme.start();
    window.dispatchEvent(storageEvent(key, newValue));
    expect(theme.getState().preference).toBe(preference);
    expect(root().classList.contains(theme.getState().resolved)).toBe(true);
    theme.stop();
  });

  it("ignores other keys", () => {
    const { theme } = setup({ stored: "light", dark: true });
    theme.start();
    window.dispatchEvent(storageEvent("app_language", "ar"));
    expect(theme.getState().preference).toBe("light");
    theme.stop();
  });
});
