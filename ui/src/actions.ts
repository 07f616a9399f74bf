// Every action of the interface, in one table. Each is registered on the query cache before the
// cache is restored from the device, so that an action still waiting when the interface closed
// is sent once after the next start (see docs/actions.md).
import { setInterestsAction } from "@/features/account/interests-saves";
import { setUsernameAction } from "@/features/account/username-action";
import { acceptPoliciesAction } from "@/features/shell/policy-accept";
import type { AnyActionDefinition } from "@/lib/query/actions";

export const actions: readonly AnyActionDefinition[] = [
  setInterestsAction,
  setUsernameAction,
  acceptPoliciesAction,
];
