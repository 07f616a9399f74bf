// A user-timing mark for start-up measurements: set once per page load, on the frame after the
// home screen was first drawn inside the signed-in layout with the query cache restored from
// the device (never while the restore is still running).
import { useIsRestoring } from "@tanstack/react-query";
import { useEffect } from "react";

/** The user-timing mark set when the home screen drawn from restored data is on screen. */
export const HOME_PAINTED_MARK = "vantoro:home-painted";

/** Sets the mark after the next paint, unless this page load already has it. */
export function markHomePainted(
  perf: Performance | undefined = globalThis.performance,
): () => void {
  if (!perf?.mark || perf.getEntriesByName(HOME_PAINTED_MARK).length > 0) return () => {};
  let timer: ReturnType<typeof setTimeout> | undefined;
  // A timeout queued from inside the animation frame runs once that frame has been painted.
  const frame = requestAnimationFrame(() => {
    timer = setTimeout(() => {
      if (perf.getEntriesByName(HOME_PAINTED_MARK).length === 0) perf.mark(HOME_PAINTED_MARK);
    }, 0);
  });
  return () => {
    cancelAnimationFrame(frame);
    if (timer !== undefined) clearTimeout(timer);
  };
}

/** Marks the first paint of the home screen once the cache restore at start is over. */
export function useHomePaintedMark(): void {
  const restoring = useIsRestoring();
  useEffect(() => (restoring ? undefined : markHomePainted()), [restoring]);
}
