import { useTranslation } from "react-i18next";
import {
  type Direction,
  directionOf,
  FALLBACK_LANGUAGE,
  isLanguageCode,
  type LanguageCode,
} from "./languages";

/** Where notices stack: bottom right, or bottom left in a right-to-left layout. */
export function noticePosition(dir: Direction): "bottom-left" | "bottom-right" {
  return dir === "rtl" ? "bottom-left" : "bottom-right";
}

/** The current interface language and its direction; re-renders when the language changes. */
export function useLanguage(): { language: LanguageCode; dir: Direction } {
  const { i18n } = useTranslation();
  const language = isLanguageCode(i18n.language) ? i18n.language : FALLBACK_LANGUAGE;
  return { language, dir: directionOf(language) };
}
