// The interface's one reachability state, probing SERVER_URL through the shell on the desktop
// and following the platform's online flag in a browser.
import { probeReachable } from "@/lib/bridge";
import { config } from "@/lib/config";
import { isDesktop } from "@/lib/desktop";
import { createReachability, PROBE_TIMEOUT_MS, type Reachability } from "./reachability";
import { useReachabilityOffline } from "./use-offline";

export {
  CHECK_FRESHNESS_MS,
  createReachability,
  type OfflineListener,
  type PlatformEvents,
  PROBE_TIMEOUT_MS,
  RECHECK_FIRST_MS,
  RECHECK_MAX_MS,
  type Reachability,
  type ReachabilityDeps,
  recheckDelay,
} from "./reachability";

/** The platform's own network flag (not the reachability of the service). */
export function platformOnline(): boolean {
  return typeof navigator === "undefined" || navigator.onLine !== false;
}

export const reachability: Reachability = createReachability({
  desktop: isDesktop,
  probe: () => probeReachable(config.SERVER_URL, PROBE_TIMEOUT_MS),
  platformOnline,
  now: () => Date.now(),
  events: typeof window === "undefined" ? null : window,
  visible: () => typeof document === "undefined" || document.visibilityState !== "hidden",
});

/** Whether the client is offline (see `Reachability.isOffline`). */
export function isOffline(): Promise<boolean> {
  return reachability.isOffline();
}

/** The offline flag for views, with re-renders on change. */
export function useOffline(): boolean {
  return useReachabilityOffline(reachability);
}
