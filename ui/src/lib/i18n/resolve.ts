import { FALLBACK_LANGUAGE, isLanguageCode, type LanguageCode } from "./languages";

/** What the browser says about the reader's preferred languages. */
export interface BrowserLanguages {
  readonly languages?: readonly string[] | undefined;
  readonly language?: string | undefined;
}

/**
 * The first browser preference that is one of the interface languages, compared by its
 * primary subtag ("yo-NG" → "yo"). Uses the whole list when there is one, else the single
 * preferred language.
 */
export function detectLanguage(browser: BrowserLanguages | undefined): LanguageCode | null {
  if (!browser) return null;
  const list =
    browser.languages && browser.languages.length > 0
      ? browser.languages
      : browser.language
        ? [browser.language]
        : [];
  for (const tag of list) {
    if (typeof tag !== "string") continue;
    const primary = tag.toLowerCase().split("-")[0];
    if (isLanguageCode(primary)) return primary;
  }
  return null;
}

/**
 * The stored choice when it is a known code, else the detected language, else English.
 * `stored` is whatever was found in storage (an unknown code is ignored).
 */
export function chooseLanguage(stored: unknown, detected: LanguageCode | null): LanguageCode {
  if (isLanguageCode(stored)) return stored;
  return detected ?? FALLBACK_LANGUAGE;
}
