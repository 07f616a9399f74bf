import type { i18n as I18n } from "i18next";
import { createTextEngine, type LanguageBundles, NAMESPACES } from "./engine";
import {
  type Direction,
  directionOf,
  FALLBACK_LANGUAGE,
  isLanguageCode,
  type LanguageCode,
} from "./languages";
import { type BrowserLanguages, chooseLanguage, detectLanguage } from "./resolve";

/** Where the chosen language is kept. Every operation may throw or reject. */
export interface LanguageStorage {
  /** The value under `app_language` in the webview's local storage. */
  readLocal(): string | null;
  writeLocal(code: LanguageCode): void;
  /** Whether the page runs inside the desktop shell (and so has the native store). */
  isDesktop(): boolean;
  /** The value under `app_language` in the native store; null when absent. */
  readNative(): Promise<unknown>;
  writeNative(code: LanguageCode): Promise<void>;
}

export interface LocalizationDeps {
  engine?: I18n;
  loadBundles: (code: Exclude<LanguageCode, "en">) => Promise<LanguageBundles>;
  storage: LanguageStorage;
  browser: () => BrowserLanguages | undefined;
  document: () => Document | undefined;
}

export interface Localization {
  readonly i18n: I18n;
  /** Resolves, loads and applies the starting language. Never rejects: failures leave English. */
  startLocalization(): Promise<void>;
  /**
   * Makes `code` the interface language and stores it. Rejects, changing nothing, when the
   * language's texts cannot be fetched.
   */
  changeLanguage(code: LanguageCode): Promise<void>;
  onLanguageChange(cb: (lng: string) => void): () => void;
  currentLanguage(): LanguageCode;
  currentDirection(): Direction;
}

export function createLocalization(deps: LocalizationDeps): Localization {
  const engine = deps.engine ?? createTextEngine();
  const inFlight = new Map<LanguageCode, Promise<void>>();
  // Only the most recent change request may switch the language: a slow fetch for an
  // earlier choice must not override a later one.
  let latestRequest = 0;

  function hasBundles(code: LanguageCode): boolean {
    return NAMESPACES.every((ns) => engine.hasResourceBundle(code, ns));
  }

  function ensureBundles(code: LanguageCode): Promise<void> {
    if (code === "en" || hasBundles(code)) return Promise.resolve();
    const running = inFlight.get(code);
    if (running) return running;
    const loading = deps
      .loadBundles(code)
      .then((bundles) => {
        for (const ns of NAMESPACES) engine.addResourceBundle(code, ns, bundles[ns], true, true);
      })
      .finally(() => inFlight.delete(code));
    inFlight.set(code, loading);
    return loading;
  }

  function currentLanguage(): LanguageCode {
    return isLanguageCode(engine.language) ? engine.language : FALLBACK_LANGUAGE;
  }

  function applyToDocument(code: LanguageCode): void {
    const root = deps.document()?.documentElement;
    if (!root) return;
    root.lang = code;
    root.dir = directionOf(code);
  }

  async function readStoredLanguage(): Promise<unknown> {
    let local: string | null = null;
    try {
      local = deps.storage.readLocal();
    } catch {
      local = null;
    }
    if (deps.storage.isDesktop()) {
      try {
        const native = await deps.storage.readNative();
        if (native !== null && native !== undefined) return native;
      } catch {
        // An unreadable native store counts as nothing stored there.
      }
    }
    return local;
  }

  async function startLocalization(): Promise<void> {
    const request = ++latestRequest;
    try {
      const stored = await readStoredLanguage();
      const code = chooseLanguage(stored, detectLanguage(deps.browser()));
      if (code !== FALLBACK_LANGUAGE) {
        await ensureBundles(code);
        if (request === latestRequest) await engine.changeLanguage(code);
      }
    } catch {
      // The interface stays in English.
    }
    applyToDocument(currentLanguage());
  }

  async function changeLanguage(code: LanguageCode): Promise<void> {
    const request = ++latestRequest;
    await ensureBundles(code);
    if (request !== latestRequest) return;
    await engine.changeLanguage(code);
    applyToDocument(code);
    try {
      deps.storage.writeLocal(code);
    } catch {
      // Local storage may be unavailable; the choice still applies to this page.
    }
    if (deps.storage.isDesktop()) await deps.storage.writeNative(code);
  }

  function onLanguageChange(cb: (lng: string) => void): () => void {
    engine.on("languageChanged", cb);
    return () => engine.off("languageChanged", cb);
  }

  return {
    i18n: engine,
    startLocalization,
    changeLanguage,
    onLanguageChange,
    currentLanguage,
    currentDirection: () => directionOf(currentLanguage()),
  };
}
