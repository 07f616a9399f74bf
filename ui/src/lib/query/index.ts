// The interface's one query cache with its policy, the global handling of failed reads, and
// its copy on the device. Sign-out uses `clearQueryCache` and `clearPersistedCache`; the
// authentication session installs the forced sign-out with `setForcedSignOut`.
import { onlineManager } from "@tanstack/react-query";
import { toast } from "sonner";
import { isOffline, reachability } from "@/lib/connectivity";
import { i18n } from "@/lib/i18n";
import { createReadFailureHandler, refetchWhenReachable } from "./failure-handler";
import { clearPersistedSnapshot, persistQueryCache } from "./persister";
import { createQueryClient } from "./policy";

export {
  createReadFailureHandler,
  isUnauthorized,
  type OfflineChanges,
  type ReadFailureDeps,
  refetchWhenReachable,
  retryRead,
} from "./failure-handler";
export {
  applyQueryOverrides,
  interestsForGuards,
  neighbourChapterPrefetch,
  queryOverrides,
  SESSION_QUERY_KEY,
} from "./overrides";
export {
  CACHE_VERSION,
  type CachePersistence,
  clearPersistedSnapshot,
  createSnapshotWriter,
  deviceStorage,
  isAuthKey,
  PERSIST_THROTTLE_MS,
  PERSISTED_CACHE_KEY,
  PERSISTED_CACHE_MAX_AGE_MS,
  type PersistenceOptions,
  persistQueryCache,
  type RestoreOutcome,
  readSnapshot,
  restoreSnapshot,
  type Snapshot,
  type SnapshotStorage,
  snapshotText,
  takeSnapshot,
} from "./persister";
export {
  type AnyQuery,
  COLLECTION_TIME_MS,
  createQueryClient,
  type QueryClientOptions,
  READ_RETRIES,
  retryDelay,
  STALE_TIME_MS,
} from "./policy";
export { PersistedQueryProvider, type PersistedQueryProviderProps } from "./provider";

let forcedSignOut: () => void = () => {};

/**
 * Installs what a cached read refused with 401 / `UNAUTHORIZED` calls: the forced sign-out,
 * which itself runs at most once per page load.
 */
export function setForcedSignOut(handler: () => void): void {
  forcedSignOut = handler;
}

const onReadFailure = createReadFailureHandler({
  onUnauthorized: () => forcedSignOut(),
  isOffline,
  showLoadFailed: ({ id, message, retry }) => {
    toast.error(i18n.t("web:errors.loadFailed"), {
      id,
      ...(message ? { description: message } : {}),
      action: { label: i18n.t("common:common.retry"), onClick: retry },
    });
  },
});

// Reads wait while the platform reports no network, including when the page starts that way.
if (typeof navigator !== "undefined" && navigator.onLine === false) onlineManager.setOnline(false);

/** The page's one query cache, created while the modules load. */
export const queryClient = createQueryClient({
  onReadFailure: (error, query, client) => {
    void onReadFailure(error, query, client);
  },
});

// Back online: what is on screen and stale or failed refreshes without a click.
refetchWhenReachable(queryClient, reachability);

/** Removes every cached result and every recorded action (local sign-out). */
export function clearQueryCache(): void {
  queryClient.clear();
}

/** Deletes the cache's copy on the device, after any write still waiting or running. */
export function clearPersistedCache(): Promise<void> {
  return clearPersistedSnapshot(queryClient);
}

/** Settles when the device copy has been restored and views may fetch (for route guards). */
export function whenCacheRestored(): Promise<unknown> {
  return persistQueryCache(queryClient).restored;
}
