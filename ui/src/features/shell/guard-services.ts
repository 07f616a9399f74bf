// The guards' services as the running interface provides them: reachability, the session
// (cached and fresh), the session snapshot, `settings.interests`, the stored
// `onboarding.complete` flag, and what the device keeps of a session.

import type { QueryClient } from "@tanstack/react-query";
import {
  AuthRequestError,
  asSessionRecord,
  authClient,
  ensureSession,
  forgetEarlierAccount,
  keepsSessionData,
  sessionSnapshot,
  signOutLocally,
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
      // The guard tells a refusal (401: nobody) from any other failure (nothing known).
      if (error) throw new AuthRequestError(error);
      return asSessionRecord(data);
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
    keepsSessionData,
    signOutLocally,
    forgetEarlierAccount,
  };
}

/** The live session's person, for the navigation shell. */
export function useLiveUser(): ShellUser | null {
  return useSession().data?.user ?? null;
}
