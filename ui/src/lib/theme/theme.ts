export type ThemePreference = "light" | "dark" | "system";
export type ResolvedTheme = "light" | "dark";

/** Local-storage key of the theme preference (kept only in the webview, never natively). */
export const THEME_KEY = "ui-theme";
export const DARK_QUERY = "(prefers-color-scheme: dark)";
export const THEME_COLORS: Record<ResolvedTheme, string> = { dark: "#0b0b0b", light: "#ffffff" };

export function isThemePreference(value: unknown): value is ThemePreference {
  return value === "light" || value === "dark" || value === "system";
}

export function resolveTheme(preference: ThemePreference, systemDark: boolean): ResolvedTheme {
  if (preference === "system") return systemDark ? "dark" : "light";
  return preference;
}

/** What the theme needs from the page; every part may be missing or throw. */
export interface ThemeEnvironment {
  document: Document;
  window: Pick<Window, "addEventListener" | "removeEventListener" | "setTimeout">;
  storage: () => Pick<Storage, "getItem" | "setItem">;
  matchMedia: (query: string) => MediaQueryList;
}

export interface ThemeState {
  preference: ThemePreference;
  resolved: ResolvedTheme;
}

export interface ThemeController {
  getState(): ThemeState;
  setPreference(preference: ThemePreference): void;
  /** Calls `listener` after every change of preference or resolved theme. */
  subscribe(listener: () => void): () => void;
  /** Applies the stored preference and follows the OS setting and other pages. Idempotent. */
  start(): void;
  stop(): void;
}

const NO_TRANSITIONS =
  "*,*::before,*::after{-webkit-transition:none!important;transition:none!important}";

export function createThemeController(env: ThemeEnvironment): ThemeController {
  const listeners = new Set<() => void>();
  let media: MediaQueryList | undefined;
  let started = false;
  let lastColor: string | undefined;

  function readStored(): ThemePreference {
    try {
      const value = env.storage().getItem(THEME_KEY);
      return isThemePreference(value) ? value : "system";
    } catch {
      return "system";
    }
  }

  function systemDark(): boolean {
    try {
      return (media ?? env.matchMedia(DARK_QUERY)).matches;
    } catch {
      return false;
    }
  }

  let state: ThemeState = { preference: readStored(), resolved: "light" };
  state = { ...state, resolved: resolveTheme(state.preference, systemDark()) };

  function suspendTransitions(): void {
    const doc = env.document;
    const style = doc.createElement("style");
    style.setAttribute("data-theme-switch", "");
    style.appendChild(doc.createTextNode(NO_TRANSITIONS));
    doc.head.appendChild(style);
    // Force the style to apply before the colours change, then lift it on the next tick.
    void doc.defaultView?.getComputedStyle(doc.body ?? doc.documentElement).opacity;
    env.window.setTimeout(() => style.remove(), 1);
  }

  function apply(resolved: ResolvedTheme): void {
    const root = env.document.documentElement;
    suspendTransitions();
    root.classList.remove("light", "dark");
    root.classList.add(resolved);
    root.style.colorScheme = resolved;
    const color = THEME_COLORS[resolved];
    if (color !== lastColor) {
      lastColor = color;
      let meta = env.document.querySelector<HTMLMetaElement>('meta[name="theme-color"]');
      if (!meta) {
        meta = env.document.createElement("meta");
        meta.name = "theme-color";
        env.document.head.appendChild(meta);
      }
      meta.content = color;
    }
  }

  function update(preference: ThemePreference): void {
    const next: ThemeState = { preference, resolved: resolveTheme(preference, systemDark()) };
    const changed = next.preference !== state.preference || next.resolved !== state.resolved;
    state = next;
    apply(next.resolved);
    if (changed) for (const listener of [...listeners]) listener();
  }

  const onSystemChange = () => {
    if (state.preference === "system") update("system");
  };

  const onStorage = (event: StorageEvent) => {
    if (event.key !== null && event.key !== THEME_KEY) return;
    update(isThemePreference(event.newValue) ? event.newValue : "system");
  };

  return {
    getState: () => state,
    setPreference(preference) {
      try {
        env.storage().setItem(THEME_KEY, preference);
      } catch {
        // The choice still applies to this page.
      }
      update(preference);
    },
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    start() {
      if (started) return;
      started = true;
      try {
        media = env.matchMedia(DARK_QUERY);
        media.addEventListener("change", onSystemChange);
      } catch {
        media = undefined;
      }
      env.window.addEventListener("storage", onStorage);
      update(readStored());
    },
    stop() {
      if (!started) return;
      started = false;
      media?.removeEventListener("change", onSystemChange);
      media = undefined;
      env.window.removeEventListener("storage", onStorage);
    },
  };
}
