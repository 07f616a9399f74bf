// Where a stored file reference is fetched from.
import { config } from "./config";

const ABSOLUTE = /^(https?|data|blob):/i;

/**
 * A reference beginning with `http:`, `https:`, `data:` or `blob:` (any letter case) is used as
 * it stands; any other is a file of the service's file store. Absent or empty: no image (null).
 */
export function fileAddress(
  reference: string | null | undefined,
  serverUrl: string = config.SERVER_URL,
): string | null {
  if (!reference) return null;
  if (ABSOLUTE.test(reference)) return reference;
  return `${serverUrl.replace(/\/+$/, "")}/api/files/${reference.replace(/^\/+/, "")}`;
}
