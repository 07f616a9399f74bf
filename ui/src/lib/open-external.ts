import { openUrl } from "./bridge";
import { isDesktop } from "./desktop";

/**
 * Opens an address outside the application: in desktop mode with the system's default handler
 * (waiting for the shell's answer), in a browser in a new tab that gets no access to this page.
 */
export async function openExternal(url: string): Promise<void> {
  if (isDesktop()) {
    await openUrl(url);
    return;
  }
  window.open(url, "_blank", "noopener,noreferrer");
}
