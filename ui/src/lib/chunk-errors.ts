// Failures to load a piece of the interface's own code (a route's screen, a language's texts):
// the file is missing, corrupt or from another build, which happens when the page and the files
// it asks for come from different versions. Retrying in place cannot help; reloading the page
// picks up one consistent set of files.

/** The event the build's loader of on-demand chunks fires on `window` when one fails. */
export const PRELOAD_ERROR_EVENT = "vite:preloadError";

const failures = new WeakSet<object>();

// What browsers say when a module's file cannot be fetched or is not JavaScript (Chromium,
// Firefox, WebKit), and what the build's loader says when a chunk's style sheet cannot be.
const MESSAGES = [
  "Failed to fetch dynamically imported module",
  "error loading dynamically imported module",
  "Importing a module script failed",
  "Unable to preload CSS",
];

/** Whether `error` is the failure to load one of the interface's chunks. */
export function isChunkLoadError(error: unknown): boolean {
  if (typeof error !== "object" || error === null) return false;
  if (failures.has(error)) return true;
  const message = (error as { message?: unknown }).message;
  return typeof message === "string" && MESSAGES.some((m) => message.startsWith(m));
}

/**
 * Marks every chunk failure the build's loader reports, whatever its message (a corrupt or
 * foreign chunk fails with a syntax or link error), so the screen error view can tell it from a
 * screen's own fault. The failure still reaches whoever loaded the chunk. Returns the unsubscribe.
 */
export function watchChunkFailures(
  target: Pick<Window, "addEventListener" | "removeEventListener">,
) {
  const listener = (event: Event) => {
    const payload = (event as Event & { payload?: unknown }).payload;
    if (typeof payload === "object" && payload !== null) failures.add(payload);
  };
  target.addEventListener(PRELOAD_ERROR_EVENT, listener);
  return () => target.removeEventListener(PRELOAD_ERROR_EVENT, listener);
}

/** The page itself; tests replace `reload`. */
export const page = {
  reload(): void {
    window.location.reload();
  },
};
