// Reads whose policy differs from the defaults, all in one table. Overrides that hold wherever
// the read is made are registered on the query cache by procedure (or cache key), so every
// screen gets them without repeating them; the two that depend on who reads are exported for
// their callers to pass.
import type { QueryClient, QueryKey, UseQueryOptions } from "@tanstack/react-query";
import { isRpcError } from "@/lib/rpc";

type Override = Pick<UseQueryOptions, "staleTime" | "refetchInterval" | "retry" | "refetchOnMount">;

/** The cache key of the session read. */
export const SESSION_QUERY_KEY = ["auth", "session"] as const;

const FIVE_MINUTES = 300_000;
const TEN_MINUTES = 600_000;

/** `community.detail`: one retry, none for a refusal or a club that does not exist. */
function retryUnlessRefused(failureCount: number, error: unknown): boolean {
  if (isRpcError(error) && (error.code === "FORBIDDEN" || error.code === "NOT_FOUND")) {
    return false;
  }
  return failureCount < 1;
}

/**
 * Overrides that hold for every read of the key, by key prefix: a bare list for the session,
 * the procedure path for procedures (it selects the procedure's entries whatever their input).
 */
export const queryOverrides: ReadonlyArray<{ key: QueryKey; options: Override }> = [
  { key: SESSION_QUERY_KEY, options: { staleTime: FIVE_MINUTES } },
  {
    // Recorded as null when the read failed: asked again after a minute instead of half an hour.
    key: [["compliance", "status"]],
    options: { staleTime: (query) => (query.state.data == null ? 60_000 : 1_800_000) },
  },
  { key: [["messaging", "list"]], options: { staleTime: 10_000, refetchInterval: 20_000 } },
  { key: [["messaging", "unreadTotal"]], options: { refetchInterval: 30_000 } },
  { key: [["messaging", "detail"]], options: { retry: false, refetchOnMount: "always" } },
  { key: [["messaging", "readState"]], options: { retry: false, refetchOnMount: "always" } },
  { key: [["community", "detail"]], options: { retry: retryUnlessRefused } },
  { key: [["library", "finishedIds"]], options: { staleTime: FIVE_MINUTES } },
  { key: [["social", "suggestions"]], options: { staleTime: TEN_MINUTES } },
  { key: [["gamification", "leaderboard"]], options: { staleTime: TEN_MINUTES } },
  { key: [["support", "getFaqs"]], options: { staleTime: 3_600_000 } },
  { key: [["catalog", "getChapter"]], options: { staleTime: 0 } },
];

/** `settings.interests` as read by the route guards: fresh for five minutes. */
export const interestsForGuards = { staleTime: FIVE_MINUTES } as const;

/** The chapters next to the open one, prefetched: fresh for 30 s (the open one: never). */
export const neighbourChapterPrefetch = { staleTime: 30_000 } as const;

export function applyQueryOverrides(client: QueryClient): void {
  for (const { key, options } of queryOverrides) client.setQueryDefaults(key, options);
}
