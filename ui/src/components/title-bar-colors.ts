// What colours the desktop title bar takes. By default the theme's (background and foreground,
// so it follows light and dark); a screen that paints its own backdrop up to the top edge (the
// welcome slides, a full-window reader) declares the colours of that edge while it is shown, so
// the bar continues the screen instead of sitting on it as a strip. The screen mounted last wins;
// when it goes away the one before it (or the theme) takes over again.

import { useLayoutEffect, useSyncExternalStore } from "react";

export interface TitleBarColors {
  /** Any CSS colour: the bar's background. */
  background: string;
  /** Any CSS colour: the window buttons' colour, readable on `background`. */
  foreground: string;
}

interface Declaration {
  readonly colors: TitleBarColors;
}

let declarations: readonly Declaration[] = [];
const listeners = new Set<() => void>();

function publish(next: readonly Declaration[]): void {
  declarations = next;
  for (const listener of listeners) listener();
}

/** Declares `colors` for the title bar until `undeclare` is called. */
export function declareTitleBarColors(colors: TitleBarColors): () => void {
  const declaration: Declaration = { colors };
  publish([...declarations, declaration]);
  return () => publish(declarations.filter((d) => d !== declaration));
}

/** The screen's colours for the title bar, or null when the theme's apply. */
export function currentTitleBarColors(): TitleBarColors | null {
  return declarations.at(-1)?.colors ?? null;
}

function subscribe(listener: () => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

/** For the title bar: the colours to draw with (null: the theme's), re-rendering on change. */
export function useScreenTitleBarColors(): TitleBarColors | null {
  return useSyncExternalStore(subscribe, currentTitleBarColors, currentTitleBarColors);
}

/**
 * For a screen: the title bar takes `colors` while the screen is shown (before it is painted, so
 * the bar never flashes the theme's colours first); null leaves the bar to the theme.
 */
export function useTitleBarColors(colors: TitleBarColors | null): void {
  const background = colors?.background;
  const foreground = colors?.foreground;
  useLayoutEffect(() => {
    if (background === undefined || foreground === undefined) return;
    return declareTitleBarColors({ background, foreground });
  }, [background, foreground]);
}
