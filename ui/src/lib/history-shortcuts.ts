// Back and forward in the router's history from the keyboard (Alt+Left / Alt+Right, unless Ctrl
// or Meta is held too) and the mouse's back (3) and forward (4) buttons. Desktop mode only.
import { useEffect } from "react";

export interface HistoryNavigator {
  back(): void;
  forward(): void;
}

/** The history step an event asks for, or null when it is not a history shortcut. */
export function historyStep(event: KeyboardEvent | MouseEvent): "back" | "forward" | null {
  if (event instanceof KeyboardEvent) {
    if (event.type !== "keydown" || !event.altKey || event.ctrlKey || event.metaKey) return null;
    if (event.key === "ArrowLeft") return "back";
    if (event.key === "ArrowRight") return "forward";
    return null;
  }
  if (event.type !== "mouseup") return null;
  if (event.button === 3) return "back";
  if (event.button === 4) return "forward";
  return null;
}

/** Installs the history shortcuts on the window while `enabled`. */
export function useHistoryShortcuts(history: HistoryNavigator, enabled: boolean): void {
  useEffect(() => {
    if (!enabled) return;
    const onEvent = (event: KeyboardEvent | MouseEvent) => {
      const step = historyStep(event);
      if (!step) return;
      event.preventDefault();
      if (step === "back") history.back();
      else history.forward();
    };
    window.addEventListener("keydown", onEvent);
    window.addEventListener("mouseup", onEvent);
    return () => {
      window.removeEventListener("keydown", onEvent);
      window.removeEventListener("mouseup", onEvent);
    };
  }, [history, enabled]);
}
