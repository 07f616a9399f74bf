// The guards that send a person to the right place for the state of their account: the
// signed-in guard (before every screen of the signed-in layout), the authentication guard
// (before every screen of the authentication layout) and the two first-start redirects.
// They decide from injected services so that the same decisions run in tests.

import type { Interests } from "@/lib/rpc";

/** The person as the guards and the signed-in screens see them. */
export interface ShellUser {
  id: string;
  name: string;
  email: string;
  emailVerified: boolean;
  username?: string | null;
  image?: string | null;
}

/** What the signed-in guard admits with: the session record's user, or offline the snapshot's. */
export interface AdmittedSession {
  user: ShellUser;
  /** True when the user was admitted from the session snapshot while offline. */
  fromSnapshot: boolean;
}

export interface SnapshotLike {
  user: ShellUser;
  onboarded: boolean;
}

export interface GuardServices {
  /** Whether the client is offline (probes when the last check is stale). */
  isOffline(): Promise<boolean>;
  /** The stored session snapshot, or null. */
  readSnapshot(): Promise<SnapshotLike | null>;
  writeSnapshot(user: ShellUser, onboarded: boolean): Promise<void>;
  /** The cached session query (fetched when it holds no user). May reject. */
  ensureSession(): Promise<{ user?: ShellUser | null } | null>;
  /** The session from the service, never from the cache. May reject. */
  fetchSession(): Promise<{ user?: ShellUser | null } | null>;
  /** `settings.interests` through the cache, fresh for five minutes. Rejections fail the route. */
  ensureInterests(): Promise<Interests>;
  /** `settings.interests` straight from the service. */
  fetchInterests(): Promise<Interests>;
  /** The stored `onboarding.complete` flag. */
  onboardingComplete(): Promise<boolean>;
  /**
   * Whether the device keeps anything of a session: the snapshot, the token or cached data of
   * the service.
   */
  keepsSessionData(): Promise<boolean>;
  /** The local part of sign-out: token, snapshot, cached data and every per-person stored key. */
  signOutLocally(): Promise<void>;
  /** Drops the cached data and the snapshot of an earlier account; the token stays. */
  forgetEarlierAccount(): Promise<void>;
}

export interface RedirectTarget {
  to: string;
  search?: Record<string, unknown>;
}

export type GuardOutcome<T> = { redirect: RedirectTarget } | { admit: T };

const redirectTo = (to: string, search?: Record<string, unknown>): { redirect: RedirectTarget } =>
  search ? { redirect: { to, search } } : { redirect: { to } };

/**
 * What the service said about the session: a person, nobody (an answer without a person, or a
 * refusal with status 401), or nothing known (the request failed otherwise).
 */
type SessionFinding = { user: ShellUser } | { nobody: true } | { unknown: true };

async function findSession(
  read: () => Promise<{ user?: ShellUser | null } | null>,
): Promise<SessionFinding> {
  try {
    const user = (await read())?.user;
    return user ? { user } : { nobody: true };
  } catch (error) {
    const status = (error as { status?: unknown } | null)?.status;
    return status === 401 ? { nobody: true } : { unknown: true };
  }
}

/**
 * Keeps the device in step with who the service says is signed in, before anything is shown:
 * when nobody is, whatever an earlier session left (token, snapshot, cached data) goes; when
 * someone else than the snapshot's person is, the earlier person's cached data and snapshot go.
 * A failed request tells nothing and changes nothing. Storage failures do not block the guard.
 */
async function settleDevice(services: GuardServices, finding: SessionFinding): Promise<void> {
  try {
    if ("nobody" in finding) {
      if (await services.keepsSessionData()) await services.signOutLocally();
    } else if ("user" in finding) {
      const snapshot = await services.readSnapshot();
      if (snapshot && snapshot.user.id !== finding.user.id) await services.forgetEarlierAccount();
    }
  } catch {
    // The redirect or admission goes ahead; the next guard tries again.
  }
}

function hasSelection(interests: Interests | null | undefined): boolean {
  return Array.isArray(interests?.selected) && interests.selected.length > 0;
}

async function writeSnapshot(services: GuardServices, user: ShellUser, onboarded: boolean) {
  // The snapshot only helps the next offline start; a storage failure must not block this one.
  try {
    await services.writeSnapshot(user, onboarded);
  } catch {
    // ignored
  }
}

/** Decides whether a screen of the signed-in layout may open. */
export async function signedInGuard(
  services: GuardServices,
): Promise<GuardOutcome<AdmittedSession>> {
  if (await services.isOffline()) {
    const snapshot = await services.readSnapshot();
    return snapshot?.onboarded
      ? { admit: { user: snapshot.user, fromSnapshot: true } }
      : redirectTo("/sign-in");
  }
  const finding = await findSession(() => services.ensureSession());
  await settleDevice(services, finding);
  if (!("user" in finding)) return redirectTo("/sign-in");
  const { user } = finding;
  if (!user.emailVerified) return redirectTo("/verify-email", {});
  if (!user.username) return redirectTo("/choose-username");
  if (!hasSelection(await services.ensureInterests())) return redirectTo("/interests-onboarding");
  await writeSnapshot(services, user, true);
  return { admit: { user, fromSnapshot: false } };
}

function endsWithSegment(pathname: string, name: string): boolean {
  return pathname.replace(/\/+$/, "").endsWith(`/${name}`);
}

/** Decides whether a screen of the authentication layout may open for this person. */
export async function authGuard(
  pathname: string,
  services: GuardServices,
): Promise<GuardOutcome<null>> {
  const admit = { admit: null };
  if (endsWithSegment(pathname, "forgot-password")) return admit;
  if (await services.isOffline()) {
    const snapshot = await services.readSnapshot();
    return snapshot?.onboarded ? redirectTo("/home") : admit;
  }
  const finding = await findSession(() => services.fetchSession());
  await settleDevice(services, finding);
  if (!("user" in finding)) return admit;
  const { user } = finding;
  if (!user.emailVerified) {
    return endsWithSegment(pathname, "verify-email") || endsWithSegment(pathname, "sign-up")
      ? admit
      : redirectTo("/verify-email", {});
  }
  if (
    endsWithSegment(pathname, "choose-username") ||
    endsWithSegment(pathname, "interests-onboarding")
  ) {
    return admit;
  }
  if (!user.username) return redirectTo("/choose-username");
  const onboarded = hasSelection(await services.fetchInterests());
  await writeSnapshot(services, user, onboarded);
  return redirectTo(onboarded ? "/home" : "/interests-onboarding");
}

/** `/`: the introduction on a first start, sign-in afterwards. */
export async function firstScreen(services: GuardServices): Promise<RedirectTarget> {
  return { to: (await services.onboardingComplete()) ? "/sign-in" : "/onboarding" };
}

/** `/onboarding`: sign-in once the introduction was completed. */
export async function onboardingGuard(services: GuardServices): Promise<GuardOutcome<null>> {
  return (await services.onboardingComplete()) ? redirectTo("/sign-in") : { admit: null };
}
