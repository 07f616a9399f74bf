import { initReactI18next } from "react-i18next";
import { loadBundles } from "./bundles";
import { createTextEngine } from "./engine";
import type { LanguageCode } from "./languages";
import { createLocalization, type LanguageStorage } from "./localization";

export { FSI, PDI } from "./engine";
export type { Direction, LanguageCode } from "./languages";
export { directionOf, isLanguageCode, isRtl, LANGUAGES } from "./languages";

/** The durable key under which the chosen language is stored. */
export const LANGUAGE_KEY = "app_language";

type BridgeLike = { invoke(op: string, args?: Record<string, unknown>): Promise<unknown> };

function desktopBridge(): BridgeLike | undefined {
  if (typeof window === "undefined") return undefined;
  return (window as unknown as { __VANTORO_BRIDGE__?: BridgeLike }).__VANTORO_BRIDGE__;
}

const storage: LanguageStorage = {
  readLocal: () => window.localStorage.getItem(LANGUAGE_KEY),
  writeLocal: (code) => window.localStorage.setItem(LANGUAGE_KEY, code),
  isDesktop: () => desktopBridge() !== undefined,
  readNative: async () =>
    (await desktopBridge()?.invoke("store.get", { key: LANGUAGE_KEY })) ?? null,
  writeNative: async (code) => {
    await desktopBridge()?.invoke("store.set", { key: LANGUAGE_KEY, value: code });
  },
};

const engine = createTextEngine([initReactI18next]);

const localization = createLocalization({
  engine,
  loadBundles,
  storage,
  browser: () => (typeof navigator === "undefined" ? undefined : navigator),
  document: () => (typeof document === "undefined" ? undefined : document),
});

/** The interface's text engine, with English ready from the start. */
export const i18n = engine;

/** Chooses the starting language, loads its texts and sets `lang`/`dir`. Never rejects. */
export function startLocalization(): Promise<void> {
  return localization.startLocalization();
}

/** Switches the interface language and stores the choice. Rejects if its texts cannot load. */
export function changeLanguage(code: LanguageCode): Promise<void> {
  return localization.changeLanguage(code);
}

/** Calls `cb` with the new code after every language change; returns the unsubscribe. */
export function onLanguageChange(cb: (lng: string) => void): () => void {
  return localization.onLanguageChange(cb);
}

export function currentLanguage(): LanguageCode {
  return localization.currentLanguage();
}

export function currentDirection(): "ltr" | "rtl" {
  return localization.currentDirection();
}
