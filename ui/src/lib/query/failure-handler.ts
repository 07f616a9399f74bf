// What happens when a cached read has failed for good: a rejected session ends it, an offline
// client stays quiet (the banner and load-error views already say so), and anything else gets
// one notice with a Retry. Cancellations are never failures. When the service is reachable
// again, the reads on screen that are stale or failed are fetched again by themselves.
import { isCancelledError, type QueryClient } from "@tanstack/react-query";
import { isCancellation } from "@/lib/rpc";
import type { AnyQuery } from "./policy";

export interface ReadFailureDeps {
  /** Forced sign-out after the service refused the session. */
  onUnauthorized(): void;
  isOffline(): Promise<boolean>;
  /** Shows the "Something didn't load" notice; `retry` runs when its action is pressed. */
  showLoadFailed(notice: { id: string; message: string; retry(): void }): void;
}

/** Whether the failure is the service refusing the session (code or HTTP status). */
export function isUnauthorized(error: unknown): boolean {
  if (typeof error !== "object" || error === null) return false;
  const { code, status } = error as { code?: unknown; status?: unknown };
  return code === "UNAUTHORIZED" || status === 401;
}

function messageOf(error: unknown): string {
  if (error instanceof Error) return error.message;
  if (typeof error === "object" && error !== null && "message" in error) {
    const { message } = error as { message: unknown };
    if (typeof message === "string") return message;
  }
  return typeof error === "string" ? error : "";
}

/** Marks the read stale and fetches it again, whether or not a view still shows it. */
export function retryRead(client: QueryClient, query: AnyQuery): Promise<void> {
  return client.invalidateQueries(
    { queryKey: query.queryKey, exact: true, refetchType: "all" },
    { throwOnError: false },
  );
}

export function createReadFailureHandler(deps: ReadFailureDeps) {
  return async (error: unknown, query: AnyQuery, client: QueryClient): Promise<void> => {
    if (isCancelledError(error) || isCancellation(error)) return;
    if (isUnauthorized(error)) {
      deps.onUnauthorized();
      return;
    }
    let offline: boolean;
    try {
      offline = await deps.isOffline();
    } catch {
      offline = false;
    }
    if (offline) return;
    deps.showLoadFailed({
      id: `load-failed:${query.queryHash}`,
      message: messageOf(error),
      retry: () => {
        void retryRead(client, query);
      },
    });
  };
}

/** Where changes of the offline flag are told (the reachability state's `watch`). */
export interface OfflineChanges {
  watch(listener: (offline: boolean) => void): () => void;
}

/**
 * Once `source` turns from offline to reachable, fetches again every read a view is showing
 * whose data is stale or whose last fetch failed. Returns the stop.
 */
export function refetchWhenReachable(client: QueryClient, source: OfflineChanges): () => void {
  return source.watch((offline) => {
    if (offline) return;
    void client.refetchQueries(
      {
        type: "active",
        predicate: (query) => query.state.status === "error" || query.isStale(),
      },
      { cancelRefetch: false, throwOnError: false },
    );
  });
}
