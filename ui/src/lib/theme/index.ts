import { useEffect, useSyncExternalStore } from "react";
import { createThemeController, type ThemeController, type ThemePreference } from "./theme";

export type { ResolvedTheme, ThemePreference, ThemeState } from "./theme";
export {
  createThemeController,
  isThemePreference,
  resolveTheme,
  THEME_COLORS,
  THEME_KEY,
} from "./theme";

let controller: ThemeController | undefined;

function browserTheme(): ThemeController {
  controller ??= createThemeController({
    document,
    window,
    storage: () => window.localStorage,
    matchMedia: (query) => window.matchMedia(query),
  });
  return controller;
}

/**
 * Applies the stored theme and from then on follows the OS setting (while the preference is
 * "system") and changes made by other pages. Safe to call more than once.
 */
export function startTheme(): void {
  browserTheme().start();
}

export function setThemePreference(preference: ThemePreference): void {
  browserTheme().setPreference(preference);
}

/** The theme preference and resolved theme; re-renders when either changes. */
export function useTheme() {
  const theme = browserTheme();
  useEffect(() => theme.start(), [theme]);
  const state = useSyncExternalStore(theme.subscribe, theme.getState, theme.getState);
  return { ...state, setPreference: setThemePreference };
}
