// Genre names in the reader's language. The service names its genres in English; the ones the
// catalogue is known to carry have a translation, any other shows as the service wrote it. Only
// what is shown changes: routes, searches and saved interests keep the service's name.

import type { TFunction } from "i18next";
import { useCallback } from "react";
import { useTranslation } from "react-i18next";

const GENRE_KEYS = {
  literary: "genres.literary",
  poetry: "genres.poetry",
  mystery: "genres.mystery",
  romance: "genres.romance",
  adventure: "genres.adventure",
  folktales: "genres.folktales",
  "non-fiction": "genres.nonFiction",
  science: "genres.science",
  historical: "genres.historical",
  children: "genres.children",
} as const;

export type GenreKey = (typeof GENRE_KEYS)[keyof typeof GENRE_KEYS];

const KNOWN = new Map<string, GenreKey>(Object.entries(GENRE_KEYS));

/** The translation key of a genre the catalogue knows (any case, outer spaces ignored), or null. */
export function genreKey(name: string): GenreKey | null {
  return KNOWN.get(name.trim().toLowerCase()) ?? null;
}

/** The genre's name to show: its translation when known, otherwise the name itself. */
export function genreName(t: TFunction, name: string): string {
  const key = genreKey(name);
  return key ? t(key) : name;
}

/** `genreName` in the current language; re-renders when the language changes. */
export function useGenreName(): (name: string) => string {
  const { t } = useTranslation();
  return useCallback((name: string) => genreName(t, name), [t]);
}
