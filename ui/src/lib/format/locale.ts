/**
 * The locale used for numbers, dates and relative times in a given interface language:
 * Nigerian English for English, the language itself otherwise.
 */
export function formatLocale(language: string): string {
  return language === "en" ? "en-NG" : language;
}
