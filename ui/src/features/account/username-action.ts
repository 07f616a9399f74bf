// Saving the chosen username. Once the service has it, the cached session is dropped so that
// the guards see the new username.

import { dropSessionQuery } from "@/lib/auth";
import { defineAction } from "@/lib/query/actions";

export const setUsernameAction = defineAction({
  procedure: ["profile", "setUsername"],
  send: (rpc, input: { username: string }) => rpc.profile.setUsername(input),
  succeeded: () => {
    dropSessionQuery();
  },
  // The screen shows the failure under the field.
  failureNotice: null,
  errorTexts: { CONFLICT: "web:auth.handle.taken" },
});
