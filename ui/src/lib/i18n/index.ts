import { initReactI18next } from "react-i18next";
import { isDesktop } from "@/lib/desktop";
import { storeGet, storeSet } from "@/lib/store";
import { loadBundles } from "./bundles";
import { createTextEngine } from "./engine";
import type { LanguageCode } from "./languages";
import { createLocalization, type LanguageStorage } from "./localization";

export { FSI, PDI } from "./engine";
export type { Direction, LanguageCode } from "./languages";
export { directionOf, isLanguageCode, isRtl, LANGUAGES } from "./languages";

/** The durable key under which the chosen language is stored. */
export const LANGUAGE_KEY = "app_language";

// The language lives in local storage as the bare code (always) and, on the desktop, also in
// the shell's store, which wins at start.
const storage: LanguageStorage = {
  readLocal: () => window.localStorage.getItem(LANGUAGE_KEY),
  writeLocal: (code) => window.localStorage.setItem(LANGUAGE_KEY, code),
  isDesktop,
  readNative: () => storeGet(LANGUAGE_KEY),
  writeNative: (code) => storeSet(LANGUAGE_KEY, code),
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
export async function startLocalization(): Promise<void> {
  await localization.startLocalization();
  if (import.meta.env.DEV) await startPseudoLocale();
}

/** Development builds only: the pseudo texts, when asked for in local storage. */
async function startPseudoLocale(): Promise<void> {
  try {
    const { enablePseudoLocale, isPseudoVariant, PSEUDO_KEY } = await import("./pseudo");
    const variant = window.localStorage.getItem(PSEUDO_KEY);
    if (!isPseudoVariant(variant)) return;
    enablePseudoLocale(engine, variant);
    document.documentElement.dir = variant;
  } catch {
    // Only a development aid.
  }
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

export { RichText, type RichTextProps, type TextKey } from "./rich-text";
export { noticePosition, useLanguage } from "./use-language";
