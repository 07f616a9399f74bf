// The page's authentication session: one token store shared by both procedure transports and
// the authentication client, the live session state, the cached session query, the session
// snapshot, provider sign-in and the sign-outs. Loading this module installs the token reader
// of the page's procedure client.

import { startSignInListener } from "@/lib/bridge";
import { config } from "@/lib/config";
import { isDesktop } from "@/lib/desktop";
import { i18n } from "@/lib/i18n";
import { openExternal } from "@/lib/open-external";
import {
  clearPersistedCache,
  clearQueryCache,
  isAuthKey,
  PERSISTED_CACHE_KEY,
  queryClient,
  setForcedSignOut,
  whenCacheRestored,
} from "@/lib/query";
import { setTokenReader } from "@/lib/rpc-client";
import { storeDelete, storeGet, storeSet } from "@/lib/store";
import { createAuthClient } from "./auth-client";
import { desktopProviderSignIn, isSignInCancelled } from "./desktop-sign-in";
import { createLiveSession, type LiveSessionState, useLiveSession } from "./live-session";
import {
  createSessionOperations,
  type SessionOperations,
  sessionQueryOptions,
} from "./session-query";
import { createForcedSignOut, forgetAccountData, localSignOut, userSignOut } from "./sign-out";
import { createSnapshotStore, SNAPSHOT_KEY } from "./snapshot";
import { createTokenStore } from "./token-store";
import type { SocialProvider } from "./types";

export {
  type AuthClient,
  authBase,
  createAuthClient,
  encodeQuery,
  serverBase,
  TOKEN_HEADER,
} from "./auth-client";
export {
  desktopProviderSignIn,
  isSignInCancelled,
  SIGN_IN_CANCELLED,
  SignInCancelledError,
  SignInError,
} from "./desktop-sign-in";
export {
  createLiveSession,
  LIVE_SESSION_MIN_INTERVAL_MS,
  type LiveSession,
  type LiveSessionState,
} from "./live-session";
export { challengeOf, createProofKey, type ProofKey } from "./proof-key";
export {
  createSessionOperations,
  SESSION_QUERY_KEY,
  SESSION_STALE_TIME_MS,
  type SessionOperations,
  sessionQueryOptions,
} from "./session-query";
export { isSignedOutPath } from "./sign-out";
export { type SessionSnapshot, SNAPSHOT_KEY, type SnapshotUser } from "./snapshot";
export { SIGN_OUT_MARK_KEY, TOKEN_KEY, type TokenStore } from "./token-store";
export * from "./types";

const storage = { get: storeGet, set: storeSet, delete: storeDelete };

/** The one session token of the page. */
export const tokenStore = createTokenStore({ isDesktop, ...storage });
setTokenReader(() => tokenStore.read());

/** The service's authentication endpoints. */
export const authClient = createAuthClient({
  serverUrl: config.SERVER_URL,
  tokens: tokenStore,
  isDesktop,
  origin: () => window.location.origin,
  redirect: (url) => window.location.assign(url),
  // Another person's data goes before the sign-in screen moves on to the signed-in screens.
  onSignedIn: (userId) => forgetAccountOtherThan(userId),
});

/** The live session state the screens read (navigation shell, verify-email, account). */
export const liveSession = createLiveSession({ source: authClient });
authClient.onSessionChange(() => {
  void liveSession.refetch();
});

/** Reads the live session state; the first reader starts its fetch. */
export function useSession(): LiveSessionState {
  return useLiveSession(liveSession);
}

/** The session snapshot for starting offline. */
export const sessionSnapshot = createSnapshotStore(storage);

// Made on first use, so that this module never touches the query cache while modules load.
let sessionOperations: SessionOperations | null = null;
function operations(): SessionOperations {
  sessionOperations ??= createSessionOperations({
    queryClient,
    reader: authClient,
    signalLiveSession: () => {
      void liveSession.refetch();
    },
  });
  return sessionOperations;
}

/** The cached session query's options (key ["auth", "session"], fresh for five minutes). */
export const sessionQuery = sessionQueryOptions(authClient);
/** The session for the route guards (see `SessionOperations`). */
export const ensureSession = () => operations().ensureSession();
/** Removes the cached session, so that the next guard fetches it (after a username is saved). */
export const dropSessionQuery = () => operations().dropSessionQuery();
/** After the person's own profile changed: fresh session, live state, session and profiles. */
export const reloadSession = () => operations().reloadSession();

/** Loads the interface afresh at `path`: a full page load, not an in-page navigation. */
export function loadInterfaceAt(path: string): void {
  window.location.assign(path);
}

// The per-person data the device keeps beside the token: the session snapshot and the query
// cache (in memory and its copy under `query.cache`). The other stored keys (language, theme,
// rail, introduction done) belong to the device, not to a person.
const accountDataSteps = {
  deleteSnapshot: () => sessionSnapshot.delete(),
  // A restore still running would bring the cleared data back; it is over within the start.
  clearQueryCache: async () => {
    await whenCacheRestored();
    clearQueryCache();
  },
  deletePersistedCache: clearPersistedCache,
};

/** Forgets the session on this device without asking the service. */
export function signOutLocally(): Promise<void> {
  return localSignOut({ ...accountDataSteps, clearToken: () => tokenStore.clear() });
}

/** Drops the snapshot and cached data of an earlier person; the token stays. */
export function forgetEarlierAccount(): Promise<void> {
  return forgetAccountData(accountDataSteps);
}

/** After `userId` signed in: drops the data of the snapshot's person when that is someone else. */
export async function forgetAccountOtherThan(userId: string): Promise<void> {
  const snapshot = await sessionSnapshot.read();
  if (snapshot && snapshot.user.id !== userId) await forgetEarlierAccount();
}

/** Whether the cache holds anything of a person: a result other than the session, or an action. */
function cacheHoldsAccountData(): boolean {
  return (
    queryClient
      .getQueryCache()
      .getAll()
      .some((query) => !isAuthKey(query.queryKey)) ||
    queryClient.getMutationCache().getAll().length > 0
  );
}

/**
 * Whether the device keeps anything of a session: the snapshot, the token, the query cache's
 * copy on the device or cached data in memory. An unreadable store counts as keeping something.
 */
export async function keepsSessionData(): Promise<boolean> {
  if (cacheHoldsAccountData()) return true;
  const stored = (key: string) =>
    storeGet(key).then(
      (value) => value !== null,
      () => true,
    );
  const found = await Promise.all([
    stored(SNAPSHOT_KEY),
    tokenStore.read().then((token) => token !== null),
    stored(PERSISTED_CACHE_KEY),
  ]);
  return found.includes(true);
}

/** The "Sign Out" button: tells the service, signs out locally, then goes to `/sign-in`. */
export function signOut(navigate: (path: "/sign-in") => Promise<void> | void): Promise<void> {
  return userSignOut({
    signOutOnService: () => authClient.signOut(),
    localSignOut: signOutLocally,
    navigate,
  });
}

/**
 * For the failure handler of cached reads when the service refuses the session: at most once per
 * load, and never on the signed-out screens, signs out locally and loads `/sign-in` afresh.
 */
export const forcedSignOut = createForcedSignOut({
  localSignOut: signOutLocally,
  currentPath: () => window.location.pathname,
  loadAt: loadInterfaceAt,
});
setForcedSignOut(() => {
  void forcedSignOut();
});

/**
 * Signs in with a provider. Inside the shell: the browser hand-off, then a full load of `/home`.
 * Outside: the service's provider sign-in, which moves the window to the provider. Rejects with
 * the cancellation (show nothing) or an error whose message is for the person.
 */
export async function signInWithProvider(
  provider: SocialProvider,
  signal?: AbortSignal,
): Promise<void> {
  if (isDesktop()) {
    await desktopProviderSignIn(provider, signal, {
      serverUrl: config.SERVER_URL,
      startListener: startSignInListener,
      openExternal,
      tokens: tokenStore,
      translate: (key) => i18n.t(key),
    });
    loadInterfaceAt("/home");
    return;
  }
  const { error } = await authClient.signInSocial({
    provider,
    callbackURL: new URL("/home", window.location.origin).toString(),
  });
  if (error) throw new Error(error.message ?? "");
}

/**
 * What a provider sign-in failure shows: nothing for a cancellation, else the error's message,
 * or "Could not sign in. Please try again." when it has none.
 */
export function providerSignInMessage(error: unknown): string | null {
  if (isSignInCancelled(error)) return null;
  const message = error instanceof Error ? error.message : "";
  return message !== "" ? message : i18n.t("web:auth.social.failed");
}
