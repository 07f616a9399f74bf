// `settings.interests` as the signed-in guard reads it: through the query cache, fresh for five
// minutes, but a cached selection that is empty never counts (it is fetched again), so a person
// who has just chosen their interests is let in at once.

import { type QueryClient, queryOptions } from "@tanstack/react-query";
import { interestsForGuards } from "@/lib/query/overrides";
import type { Interests, RpcClient } from "@/lib/rpc";

/** The cached read of the genres a reader follows, as every screen and the guard make it. */
export function interestsQuery(rpc: RpcClient) {
  return queryOptions({
    queryKey: rpc.settings.interests.key(),
    queryFn: ({ signal }) => rpc.settings.interests({ signal }),
  });
}

export async function ensureInterests(
  queryClient: QueryClient,
  rpc: RpcClient,
): Promise<Interests> {
  const options = { ...interestsQuery(rpc), staleTime: interestsForGuards.staleTime };
  const cached = queryClient.getQueryData<Interests>(options.queryKey);
  if (cached && Array.isArray(cached.selected) && cached.selected.length > 0) {
    // Refreshed in the background when stale; prefetching never rejects.
    void queryClient.prefetchQuery(options);
    return cached;
  }
  return queryClient.fetchQuery({ ...options, staleTime: 0 });
}
