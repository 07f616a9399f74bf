// Ending the session: locally (nothing of the session stays on the device), at the person's
// request (the service is told first), and forced, when the service no longer accepts the token.

export interface LocalSignOutSteps {
  deleteSnapshot(): Promise<void> | void;
  clearToken(): Promise<void> | void;
  /** Every cached result and every recorded action. */
  clearQueryCache(): Promise<void> | void;
  deletePersistedCache(): Promise<void> | void;
}

/** Runs every step in order, past failing ones; then passes the first failure on. */
async function runAll(steps: Array<() => Promise<void> | void>): Promise<void> {
  let failure: { error: unknown } | null = null;
  for (const step of steps) {
    try {
      await step();
    } catch (error) {
      failure ??= { error };
    }
  }
  if (failure) throw failure.error;
}

/**
 * Deletes the session snapshot, clears the token, clears the whole query cache and deletes the
 * persisted query cache, in this order. A failing step does not keep the later ones from running;
 * the first failure is passed on once all have run.
 */
export function localSignOut(steps: LocalSignOutSteps): Promise<void> {
  return runAll([
    steps.deleteSnapshot,
    steps.clearToken,
    steps.clearQueryCache,
    steps.deletePersistedCache,
  ]);
}

/**
 * When another person signs in on this device: the earlier person's snapshot and cached data go
 * (in memory and on the device), the token stays (it is the new person's). Same failure rules as
 * the local sign-out.
 */
export function forgetAccountData(steps: Omit<LocalSignOutSteps, "clearToken">): Promise<void> {
  return runAll([steps.deleteSnapshot, steps.clearQueryCache, steps.deletePersistedCache]);
}

export interface UserSignOutDeps {
  /** Tells the service (POST `/sign-out`); its outcome does not matter. */
  signOutOnService(): Promise<unknown>;
  localSignOut(): Promise<void>;
  navigate(path: "/sign-in"): Promise<void> | void;
}

/** The "Sign Out" button: the service call, whatever its outcome the local sign-out, then `/sign-in`. */
export async function userSignOut(deps: UserSignOutDeps): Promise<void> {
  try {
    await deps.signOutOnService();
  } catch {
    // Offline or refused: the device forgets the session all the same.
  }
  try {
    await deps.localSignOut();
  } finally {
    await deps.navigate("/sign-in");
  }
}

/** Paths on which an authorisation failure changes nothing: the signed-out screens. */
const SIGNED_OUT_PATH = /^\/(sign-in|sign-up|verify-email|forgot-password|get-app)\b/;

export function isSignedOutPath(path: string): boolean {
  return SIGNED_OUT_PATH.test(path);
}

export interface ForcedSignOutDeps {
  localSignOut(): Promise<void>;
  /** The interface's current path. */
  currentPath(): string;
  /** Loads the interface afresh at `path` (a full page load). */
  loadAt(path: "/sign-in"): void;
}

/**
 * Makes the forced sign-out for one interface load: the first call outside the signed-out paths
 * signs out locally and, whether that worked or not, loads `/sign-in`; every later call does
 * nothing, however many reads failed at once.
 */
export function createForcedSignOut(deps: ForcedSignOutDeps): () => Promise<void> {
  let ran = false;
  return async () => {
    if (ran || isSignedOutPath(deps.currentPath())) return;
    ran = true;
    try {
      await deps.localSignOut();
    } catch {
      // The page is loaded afresh either way.
    }
    deps.loadAt("/sign-in");
  };
}
