// Saving the genres a reader follows, from the interests step and the interests view. Changes
// go out one at a time, in order; each shows at once in the cached `settings.interests`. A
// failed change puts back what it replaced only when no other change is waiting or running (a
// later change already holds the newer list). When the last change settles, everything shaped
// by the interests is asked for again.

import { defineAction } from "@/lib/query/actions";
import { type Interests, queryKey, selectorKey } from "@/lib/rpc";

/** The cached `settings.interests` (it takes no input). */
const interestsKey = queryKey(["settings", "interests"]);

export const setInterestsAction = defineAction({
  procedure: ["settings", "setInterests"],
  send: (rpc, input: { genres: string[] }) => rpc.settings.setInterests(input),
  scope: "settings.setInterests",
  apply: ({ client }, { genres }): { selected: string[] } | null => {
    // A read still running would overwrite the new list with the old one.
    void client.cancelQueries({ queryKey: interestsKey });
    const before = client.getQueryData<Interests>(interestsKey);
    if (!before) return null;
    client.setQueryData<Interests>(interestsKey, { ...before, selected: genres });
    return { selected: before.selected };
  },
  undo: ({ client }, _input, saved) => {
    if (!saved) return;
    client.setQueryData<Interests>(interestsKey, (current) =>
      current ? { ...current, selected: saved.selected } : current,
    );
  },
  invalidates: () => [
    interestsKey,
    queryKey(["catalog", "discover"]),
    selectorKey(["feed"]),
    queryKey(["community", "list"]),
  ],
  failureNotice: "web:settingsPage.saveFailed",
});
