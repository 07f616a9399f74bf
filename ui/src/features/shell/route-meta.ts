// What a route declares about itself beside its path: its title (for the document title and
// the screen's header) and whether it takes the whole window (no navigation rail).

import { useMatches } from "@tanstack/react-router";
import type { TFunction } from "i18next";
import { useTranslation } from "react-i18next";
import type { TextKey } from "@/lib/i18n";

/** A route's title from its parameters, in the current language; null when it has none. */
export type RouteTitle = (params: Readonly<Record<string, string>>, t: TFunction) => string | null;

declare module "@tanstack/react-router" {
  interface StaticDataRouteOption {
    title?: RouteTitle;
    /** The screen takes the whole window: the navigation rail is hidden. */
    fullWindow?: boolean;
  }
}

/** A title that is one text. */
export function titled(key: TextKey): RouteTitle {
  return (_params, t) => t(key);
}

interface MatchLike {
  params: unknown;
  staticData: { title?: RouteTitle };
}

/** The title of the deepest matched route that has one, or null. */
export function deepestTitle(matches: readonly MatchLike[], t: TFunction): string | null {
  for (let i = matches.length - 1; i >= 0; i--) {
    const match = matches[i];
    if (!match) continue;
    const text = match.staticData.title?.((match.params ?? {}) as Record<string, string>, t);
    if (text) return text;
  }
  return null;
}

/** The title of the screen on view, or null when its route has none. */
export function useRouteTitle(): string | null {
  const { t } = useTranslation();
  const matches = useMatches();
  return deepestTitle(matches, t);
}

/** Whether a full-window route is matched. */
export function useFullWindow(): boolean {
  return useMatches({ select: (matches) => matches.some((m) => m.staticData.fullWindow === true) });
}
