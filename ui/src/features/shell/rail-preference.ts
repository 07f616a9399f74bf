// Whether the navigation rail is expanded: the stored preference `rail_expanded` ("1" or "0")
// when there is one, otherwise exactly while the window is at least 1100 pixels wide.

import { useCallback, useEffect, useState, useSyncExternalStore } from "react";

export const RAIL_PREFERENCE_KEY = "rail_expanded";
export const RAIL_WIDE_WINDOW_PX = 1100;

type Preference = "1" | "0" | null;

function readPreference(): Preference {
  try {
    const value = window.localStorage.getItem(RAIL_PREFERENCE_KEY);
    return value === "1" || value === "0" ? value : null;
  } catch {
    return null;
  }
}

function storePreference(value: "1" | "0"): void {
  try {
    window.localStorage.setItem(RAIL_PREFERENCE_KEY, value);
  } catch {
    // The choice still holds for this run.
  }
}

function subscribeToWidth(onChange: () => void): () => void {
  window.addEventListener("resize", onChange);
  return () => window.removeEventListener("resize", onChange);
}

const isWideWindow = () => window.innerWidth >= RAIL_WIDE_WINDOW_PX;

/** Ctrl+B or Cmd+B without Alt or Shift. */
export function isRailShortcut(event: KeyboardEvent): boolean {
  if (!(event.ctrlKey || event.metaKey) || event.altKey || event.shiftKey) return false;
  return event.key.toLowerCase() === "b";
}

/** The rail's expanded state and its toggle; the toggle also answers Ctrl/Cmd+B. */
export function useRailExpanded(): { expanded: boolean; toggle: () => void } {
  const [preference, setPreference] = useState<Preference>(readPreference);
  const wide = useSyncExternalStore(subscribeToWidth, isWideWindow, () => true);
  const expanded = preference === null ? wide : preference === "1";

  const toggle = useCallback(() => {
    const next = expanded ? "0" : "1";
    setPreference(next);
    storePreference(next);
  }, [expanded]);

  useEffect(() => {
    const onKeyDown = (event: KeyboardEvent) => {
      if (!isRailShortcut(event)) return;
      event.preventDefault();
      toggle();
    };
    window.addEventListener("keydown", onKeyDown);
    return () => window.removeEventListener("keydown", onKeyDown);
  }, [toggle]);

  return { expanded, toggle };
}
