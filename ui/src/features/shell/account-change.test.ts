// What the guards do with what an earlier session left on the device, once the service has said
// who is signed in: nobody → the local sign-out; another person than the snapshot's → that
// person's cached data and snapshot go; a failed request → nothing changes.
import { describe, expect, it } from "vitest";
import {
  authGuard,
  type GuardOutcome,
  type GuardServices,
  type ShellUser,
  signedInGuard,
} from "./guards";

const person = (id: string): ShellUser => ({
  id,
  name: `Reader ${id}`,
  email: `${id}@example.test`,
  emailVerified: true,
  username: `reader${id}`,
});
const A = person("a");
const B = person("b");

type Finding = "A" | "B" | "nobody" | "refused" | "failure";

/** A device holding `snapshot` (A's or none) and maybe a token, and a service answering `finding`. */
function device(snapshot: "A" | null, token: boolean, finding: Finding) {
  const steps: string[] = [];
  const state = { snapshot: snapshot ? { user: A, onboarded: true } : null, token };
  const session = async () => {
    if (finding === "failure") throw new TypeError("Failed to fetch");
    if (finding === "refused") throw Object.assign(new Error("Unauthorized"), { status: 401 });
    return finding === "nobody" ? null : { user: finding === "A" ? A : B };
  };
  const services: GuardServices = {
    isOffline: async () => false,
    readSnapshot: async () => state.snapshot,
    writeSnapshot: async (user, onboarded) => {
      steps.push(`snapshot of ${user.id}`);
      state.snapshot = { user, onboarded };
    },
    ensureSession: session,
    fetchSession: session,
    ensureInterests: async () => ({ all: ["Poetry"], selected: ["Poetry"] }),
    fetchInterests: async () => ({ all: ["Poetry"], selected: ["Poetry"] }),
    onboardingComplete: async () => true,
    keepsSessionData: async () => state.snapshot !== null || state.token,
    signOutLocally: async () => {
      steps.push("sign out locally");
      state.snapshot = null;
      state.token = false;
    },
    forgetEarlierAccount: async () => {
      steps.push("forget earlier account");
      state.snapshot = null;
    },
  };
  return { services, steps };
}

const where = (outcome: GuardOutcome<unknown>) =>
  "redirect" in outcome ? outcome.redirect.to : "admitted";

describe.each([
  {
    guard: "signed-in guard (/home)",
    run: (s: GuardServices) => signedInGuard(s),
    signedOut: "/sign-in",
    signedIn: "admitted",
  },
  {
    guard: "authentication guard (/sign-in)",
    run: (s: GuardServices) => authGuard("/sign-in", s),
    signedOut: "admitted",
    signedIn: "/home",
  },
])("$guard after the service answered", ({ run, signedOut, signedIn }) => {
  it.each<{ snapshot: "A" | null; token: boolean; finding: Finding; steps: string[] }>([
    // Nobody signed in (or the token refused): whatever the device keeps goes.
    { snapshot: "A", token: true, finding: "nobody", steps: ["sign out locally"] },
    { snapshot: "A", token: false, finding: "nobody", steps: ["sign out locally"] },
    { snapshot: null, token: true, finding: "nobody", steps: ["sign out locally"] },
    { snapshot: null, token: false, finding: "nobody", steps: [] },
    { snapshot: "A", token: true, finding: "refused", steps: ["sign out locally"] },
    // A failed request says nothing about the session: the device keeps what it has.
    { snapshot: "A", token: true, finding: "failure", steps: [] },
    { snapshot: null, token: true, finding: "failure", steps: [] },
    // The snapshot's own person: nothing to drop.
    { snapshot: "A", token: true, finding: "A", steps: ["snapshot of a"] },
    { snapshot: "A", token: false, finding: "A", steps: ["snapshot of a"] },
    { snapshot: null, token: true, finding: "A", steps: ["snapshot of a"] },
    // Another person: the earlier person's data goes before anything is read or written.
    {
      snapshot: "A",
      token: true,
      finding: "B",
      steps: ["forget earlier account", "snapshot of b"],
    },
    {
      snapshot: "A",
      token: false,
      finding: "B",
      steps: ["forget earlier account", "snapshot of b"],
    },
    { snapshot: null, token: true, finding: "B", steps: ["snapshot of b"] },
  ])(
    "snapshot $snapshot, token $token, service finds $finding → $steps",
    async ({ snapshot, token, finding, steps }) => {
      const { services, steps: taken } = device(snapshot, token, finding);
      const outcome = await run(services);
      expect(taken).toEqual(steps);
      expect(where(outcome)).toBe(finding === "A" || finding === "B" ? signedIn : signedOut);
    },
  );

  it("a storage failure while tidying up does not block the guard", async () => {
    const { services } = device("A", true, "nobody");
    services.signOutLocally = () => Promise.reject(new Error("store closed"));
    expect(where(await run(services))).toBe(signedOut);
  });
});

it("offline, the guards trust the snapshot and tidy nothing up", async () => {
  const { services, steps } = device("A", true, "nobody");
  services.isOffline = async () => true;
  expect(where(await signedInGuard(services))).toBe("admitted");
  expect(where(await authGuard("/sign-in", services))).toBe("/home");
  expect(steps).toEqual([]);
});
