// The query cache's policy for every cached read and action, and the one place where reads
// that need a different policy get it.
import { type Query, QueryCache, QueryClient } from "@tanstack/react-query";

/** A cached read of any data and error type. */
export type AnyQuery = Query<unknown, unknown, unknown>;

import { applyQueryOverrides } from "./overrides";

/** How long a result counts as fresh. */
export const STALE_TIME_MS = 30_000;
/** How long a result without viewers is kept. */
export const COLLECTION_TIME_MS = 86_400_000;
/** Retries of a failed read. */
export const READ_RETRIES = 1;

/** Delay before the n-th retry of a read, counted from 0: min(1000 × 2^n, 30000) ms. */
export function retryDelay(retryIndex: number): number {
  return Math.min(1000 * 2 ** retryIndex, 30_000);
}

export interface QueryClientOptions {
  /** Called once for each cached read that has failed for good (retries used up). */
  onReadFailure?(error: unknown, query: AnyQuery, client: QueryClient): void;
}

/**
 * A query cache with the interface's policy: fresh for 30 s, kept 24 h without viewers, one
 * retry of a read after 1 s and none of an action, refetched when a viewer appears, the window
 * becomes visible or the network comes back (each only when stale), and reads and actions
 * waiting while the platform reports no network. The overrides of particular reads are
 * registered on it.
 */
export function createQueryClient(options: QueryClientOptions = {}): QueryClient {
  const client: QueryClient = new QueryClient({
    queryCache: new QueryCache({
      onError: (error, query) => options.onReadFailure?.(error, query, client),
    }),
    defaultOptions: {
      queries: {
        staleTime: STALE_TIME_MS,
        gcTime: COLLECTION_TIME_MS,
        retry: READ_RETRIES,
        retryDelay,
        refetchOnMount: true,
        refetchOnWindowFocus: true,
        refetchOnReconnect: true,
        networkMode: "online",
      },
      mutations: {
        retry: false,
        networkMode: "online",
      },
    },
  });
  applyQueryOverrides(client);
  return client;
}
