import { useSyncExternalStore } from "react";
import type { Reachability } from "./reachability";

/**
 * The offline flag of `source` for a view: re-renders on change, and subscribing starts a
 * check when the last one is stale.
 */
export function useReachabilityOffline(source: Reachability): boolean {
  return useSyncExternalStore(source.subscribe, source.offline, source.offline);
}
