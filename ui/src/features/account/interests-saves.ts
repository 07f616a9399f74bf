// Saving the genres a reader follows from the interests view. Changes go out one at a time, in
// order; each shows at once in the cached `settings.interests`. A failed change puts back what
// it replaced only when no other change is waiting or running (a later change already holds
// the newer list). When the last change settles, everything shaped by the interests is asked
// for again.

import { type QueryClient, useQueryClient } from "@tanstack/react-query";
import { useMemo, useRef } from "react";
import { useRpc } from "@/features/shell/context";
import { type Interests, type RpcClient, selectorKey } from "@/lib/rpc";
import { serviceMessage } from "./notices";

export interface InterestsSaver {
  /** Queues the full new list of genres. Resolves when this change has settled. */
  change(genres: string[]): Promise<void>;
  /** Changes waiting or running. */
  pending(): number;
}

export interface InterestsSaverOptions {
  queryClient: QueryClient;
  rpc: RpcClient;
  /** Reports a failed change with the error's message (empty when it has none). */
  onFailure(message: string): void;
}

export function createInterestsSaver({
  queryClient,
  rpc,
  onFailure,
}: InterestsSaverOptions): InterestsSaver {
  const interestsKey = rpc.settings.interests.key();
  let queue: Promise<void> = Promise.resolve();
  let outstanding = 0;

  function refreshDependents(): void {
    for (const queryKey of [
      interestsKey,
      rpc.catalog.discover.key(),
      selectorKey(["feed"]),
      rpc.community.list.key(),
    ]) {
      void queryClient.invalidateQueries({ queryKey });
    }
  }

  return {
    pending: () => outstanding,

    change(genres) {
      outstanding += 1;
      // A read still running would overwrite the new list with the old one.
      void queryClient.cancelQueries({ queryKey: interestsKey });
      const before = queryClient.getQueryData<Interests>(interestsKey);
      if (before)
        queryClient.setQueryData<Interests>(interestsKey, { ...before, selected: genres });

      const run = queue.then(async () => {
        try {
          await rpc.settings.setInterests({ genres });
        } catch (error) {
          onFailure(serviceMessage(error, ""));
          // Only the last change standing may restore; a later one holds the newer list.
          if (outstanding === 1 && before) {
            queryClient.setQueryData<Interests>(interestsKey, (current) =>
              current ? { ...current, selected: before.selected } : before,
            );
          }
        } finally {
          outstanding -= 1;
          if (outstanding === 0) refreshDependents();
        }
      });
      queue = run;
      return run;
    },
  };
}

/** The interests view's saver, for the page's query cache and service. */
export function useInterestsSaver(onFailure: (message: string) => void): InterestsSaver {
  const queryClient = useQueryClient();
  const rpc = useRpc();
  const report = useRef(onFailure);
  report.current = onFailure;
  // One queue per view, whatever re-renders happen.
  return useMemo(
    () => createInterestsSaver({ queryClient, rpc, onFailure: (m) => report.current(m) }),
    [queryClient, rpc],
  );
}
