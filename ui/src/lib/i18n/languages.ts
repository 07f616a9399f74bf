/** The interface languages, in the order the language chooser shows them. */
export const LANGUAGES = [
  { code: "en", name: "English", dir: "ltr" },
  { code: "ar", name: "العربية", dir: "rtl" },
  { code: "ha", name: "Hausa", dir: "ltr" },
  { code: "ig", name: "Igbo", dir: "ltr" },
  { code: "yo", name: "Yorùbá", dir: "ltr" },
  { code: "sw", name: "Kiswahili", dir: "ltr" },
  { code: "zu", name: "isiZulu", dir: "ltr" },
] as const;

export type LanguageCode = (typeof LANGUAGES)[number]["code"];
export type Direction = "ltr" | "rtl";

export const LANGUAGE_CODES: readonly LanguageCode[] = LANGUAGES.map((l) => l.code);

export const FALLBACK_LANGUAGE: LanguageCode = "en";

export function isLanguageCode(value: unknown): value is LanguageCode {
  return typeof value === "string" && (LANGUAGE_CODES as readonly string[]).includes(value);
}

/** True for the languages written right to left (Arabic alone). */
export function isRtl(code: string): boolean {
  return code === "ar";
}

export function directionOf(code: string): Direction {
  return isRtl(code) ? "rtl" : "ltr";
}
