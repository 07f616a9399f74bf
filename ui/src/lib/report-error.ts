import { captureError } from "./crash-reporter";

/**
 * Reports an error to the crash reporter when CRASH_REPORT_DSN is set; does nothing otherwise.
 * The screen error view calls it once for each error it shows.
 */
export function reportError(error: unknown): void {
  captureError(error);
}
