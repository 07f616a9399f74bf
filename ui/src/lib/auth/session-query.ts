// The cached session query: one entry of the query cache under ["auth", "session"] holding the
// session record or null, fresh for five minutes. Entries under "auth" are never persisted, so
// the session always comes from the service (or, offline, from the session snapshot).

import { type QueryClient, queryOptions } from "@tanstack/react-query";
import { selectorKey } from "@/lib/rpc/keys";
import { AuthRequestError, type AuthResult, asSessionRecord, type SessionRecord } from "./types";

export const SESSION_QUERY_KEY = ["auth", "session"] as const;
export const SESSION_STALE_TIME_MS = 300_000;

export interface SessionReader {
  getSession(opts?: { disableCookieCache?: boolean }): Promise<AuthResult<SessionRecord | null>>;
}

export function sessionQueryOptions(reader: SessionReader) {
  return queryOptions({
    queryKey: SESSION_QUERY_KEY,
    queryFn: async (): Promise<SessionRecord | null> => {
      const result = await reader.getSession();
      if (result.error) throw new AuthRequestError(result.error);
      return asSessionRecord(result.data);
    },
    staleTime: SESSION_STALE_TIME_MS,
  });
}

export interface SessionOperationsOptions {
  queryClient: QueryClient;
  reader: SessionReader;
  /** Asks the live session state to fetch again. */
  signalLiveSession(): void;
  now?: () => number;
}

export function createSessionOperations(options: SessionOperationsOptions) {
  const { queryClient, reader } = options;
  const now = options.now ?? Date.now;
  const query = sessionQueryOptions(reader);

  return {
    query,

    /**
     * The session for a guard: a cached record with a user is returned at once (and refreshed in
     * the background when it is older than five minutes); anything else is fetched, except a
     * fresh cached null, which is returned without asking the service.
     */
    async ensureSession(): Promise<SessionRecord | null> {
      const cached = queryClient.getQueryData(query.queryKey);
      if (cached?.user) {
        const state = queryClient.getQueryState(query.queryKey);
        const age = now() - (state?.dataUpdatedAt ?? 0);
        if (age > SESSION_STALE_TIME_MS || state?.isInvalidated) {
          // The failure, if any, reaches the cache's own failure handling.
          void queryClient.fetchQuery({ ...query, staleTime: 0 }).catch(() => undefined);
        }
        return cached;
      }
      return queryClient.fetchQuery(query);
    },

    /** Removes the cached session so that the next guard fetches it. */
    dropSessionQuery(): void {
      queryClient.removeQueries({ queryKey: query.queryKey, exact: true });
    },

    /**
     * After the person's own profile changed: reads the session bypassing the service's cookie
     * cache, signals the live state, then marks the cached session and every cached profile stale.
     */
    async reloadSession(): Promise<void> {
      await reader.getSession({ disableCookieCache: true });
      options.signalLiveSession();
      await Promise.all([
        queryClient.invalidateQueries({ queryKey: query.queryKey }),
        queryClient.invalidateQueries({ queryKey: selectorKey(["social", "userProfile"]) }),
      ]);
    },
  };
}

export type SessionOperations = ReturnType<typeof createSessionOperations>;
