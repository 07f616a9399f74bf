// The guards' services as the running interface provides them: reachability, the session
// (cached and fresh), the session snapshot, `settings.interests` and the stored
// `onboarding.complete` flag.

import type { QueryClient } from "@tanstack/react-query";
import {
  asSessionRecord,
  authClient,
  ensureSession,
  sessionSnapshot,
  useSession,
} from "@/lib/auth";
import { isOffline } from "@/lib/connectivity";
import type { RpcClient } from "@/lib/rpc";
import { storeGet } from "@/lib/store";
import type { GuardServices, ShellUser } from "./guards";
import { ensureInterests } from "./interests";

/** The durable flag the introduction sets when it is done. */
export const ONBOARDING_COMPLETE_KEY = "onboarding.complete";

export function createGuardServices(queryClient: QueryClient, rpc: RpcClient): GuardServices {
  return {
    isOffline,
    readSnapshot: () => sessionSnapshot.read(),
    writeSnapshot: (user, onboarded) =>
      sessionSnapshot.write({ ...user, username: user.username ?? null }, onboarded),
    ensureSession,
    fetchSession: async () => {
      const { data, error } = await authClient.getSession();
      return error ? null : asSessionRecord(data);
    },
    ensureInterests: () => ensureInterests(queryClient, rpc),
    fetchInterests: () => rpc.settings.interests(),
    onboardingComplete: async () => {
      try {
        return (await storeGet(ONBOARDING_COMPLETE_KEY)) === true;
      } catch {
        return false;
      }
    },
  };
}

/** The live session's person, for the navigation shell. */
export function useLiveUser(): ShellUser | null {
  return useSession().data?.user ?? null;
}
