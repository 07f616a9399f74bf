import { bridgePresent } from "./bridge";

/**
 * Desktop mode: true when the interface runs inside the desktop shell, that is, when the
 * shell's bridge is present in the page. Ask each time; the answer never changes in a page.
 */
export function isDesktop(): boolean {
  return bridgePresent();
}
