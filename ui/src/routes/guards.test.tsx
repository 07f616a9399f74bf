// The guards through the real route table in memory: where each kind of account lands.
import { describe, expect, it } from "vitest";
import {
  type Account,
  completeUser,
  renderApp,
  ServiceFailure,
  screen,
  settledAt,
} from "../../tests/app-harness";

const unverified = { ...completeUser, emailVerified: false };
const noUsername = { ...completeUser, username: null };
const interests = (selected: string[]) => () => ({ all: ["Fantasy"], selected });

describe("first start", () => {
  it.each([
    [false, "/", "/onboarding"],
    [true, "/", "/sign-in"],
    [true, "/onboarding", "/sign-in"],
  ])("introduction done %s: %s lands on %s", async (onboardingComplete, path, landing) => {
    const { router } = await renderApp({
      entries: [path],
      account: { user: null, onboardingComplete },
    });
    expect(router.state.location.pathname).toBe(landing);
  });
});

describe("signed-in guard", () => {
  it.each<{ state: string; account: Account; landing: string }>([
    { state: "nobody signed in", account: { user: null }, landing: "/sign-in" },
    { state: "a failed session request", account: { user: "fails" }, landing: "/sign-in" },
    { state: "an unverified e-mail", account: { user: unverified }, landing: "/verify-email" },
    { state: "no username", account: { user: noUsername }, landing: "/choose-username" },
  ])("$state: /home lands on $landing", async ({ account, landing }) => {
    const { router, guards } = await renderApp({ entries: ["/home"], account });
    expect(router.state.location.pathname).toBe(landing);
    expect(router.state.location.search).toEqual({});
    expect(guards.written).toEqual([]);
  });

  it("no interests (or an empty selection): /home lands on /interests-onboarding", async () => {
    const { router, guards } = await renderApp({
      entries: ["/home"],
      service: { "settings.interests": interests([]) },
    });
    expect(router.state.location.pathname).toBe("/interests-onboarding");
    expect(guards.written).toEqual([]);
  });

  it("a complete account opens the screen and writes the snapshot as onboarded", async () => {
    const { router, guards } = await renderApp({ entries: ["/library"] });
    expect(router.state.location.pathname).toBe("/library");
    expect(screen.getByRole("navigation", { name: "Main" })).toBeInTheDocument();
    expect(guards.written).toEqual([{ user: completeUser, onboarded: true }]);
  });

  it("moving between signed-in screens asks the service for interests once while fresh", async () => {
    const { router, service } = await renderApp({ entries: ["/home"] });
    await router.navigate({ to: "/library" });
    await router.navigate({ to: "/discover" });
    expect(service.callsOf("settings.interests")).toHaveLength(1);
  });

  it("an empty cached selection is asked again, so chosen interests let the person in", async () => {
    let selected: string[] = [];
    const { router, service } = await renderApp({
      entries: ["/home"],
      service: { "settings.interests": () => ({ all: ["Fantasy"], selected }) },
    });
    expect(router.state.location.pathname).toBe("/interests-onboarding");
    selected = ["Fantasy"];
    await router.navigate({ to: "/home" });
    expect(router.state.location.pathname).toBe("/home");
    expect(service.callsOf("settings.interests")).toHaveLength(2);
  });

  it("a failing interests read shows the screen error view", async () => {
    const { router } = await renderApp({
      entries: ["/home"],
      service: {
        "settings.interests": () => {
          throw new ServiceFailure(500, "database down");
        },
      },
    });
    expect(router.state.location.pathname).toBe("/home");
    expect(
      await screen.findByText("Something went wrong", undefined, { timeout: 3000 }),
    ).toBeInTheDocument();
  });
});

describe("authentication guard", () => {
  it.each<{ state: string; user: Account["user"]; path: string; landing: string; search?: object }>(
    [
      { state: "signed out", user: null, path: "/sign-in", landing: "/sign-in" },
      { state: "a failed session request", user: "fails", path: "/sign-up", landing: "/sign-up" },
      { state: "unverified", user: unverified, path: "/sign-up", landing: "/sign-up" },
      { state: "unverified", user: unverified, path: "/verify-email", landing: "/verify-email" },
      {
        state: "unverified",
        user: unverified,
        path: "/sign-in",
        landing: "/verify-email",
        search: {},
      },
      {
        state: "unverified",
        user: unverified,
        path: "/choose-username",
        landing: "/verify-email",
        search: {},
      },
      {
        state: "without a username",
        user: noUsername,
        path: "/sign-in",
        landing: "/choose-username",
      },
      {
        state: "without a username",
        user: noUsername,
        path: "/choose-username",
        landing: "/choose-username",
      },
      {
        state: "without a username",
        user: noUsername,
        path: "/interests-onboarding",
        landing: "/interests-onboarding",
      },
      {
        state: "complete",
        user: completeUser,
        path: "/interests-onboarding",
        landing: "/interests-onboarding",
      },
      { state: "complete", user: completeUser, path: "/sign-in", landing: "/home" },
      {
        state: "complete",
        user: completeUser,
        path: "/verify-email?email=ada%40example.com",
        landing: "/home",
      },
    ],
  )("$state on $path lands on $landing", async ({ user, path, landing, search }) => {
    const { router } = await renderApp({ entries: [path], account: { user } });
    expect(router.state.location.pathname).toBe(landing);
    if (search) expect(router.state.location.search).toEqual(search);
  });

  it("asks the service for the session every time, never the cache", async () => {
    const { router, guards } = await renderApp({ entries: ["/sign-in"], account: { user: null } });
    await router.navigate({ to: "/sign-up" });
    expect(guards.log.filter((entry) => entry.endsWith("session"))).toEqual([
      "fresh session",
      "fresh session",
    ]);
  });

  it("a verified person without interests lands on /interests-onboarding, snapshot not onboarded", async () => {
    const { router, guards } = await renderApp({
      entries: ["/sign-in"],
      service: { "settings.interests": interests([]) },
    });
    expect(router.state.location.pathname).toBe("/interests-onboarding");
    expect(guards.written).toEqual([{ user: completeUser, onboarded: false }]);
  });

  it("reads the interests from the service, not from the cache", async () => {
    const { router, queryClient, service } = await renderApp({
      entries: ["/home"],
      service: { "settings.interests": interests(["Fantasy"]) },
    });
    // The service now says none are selected; the cache still holds the old selection.
    service.handle("settings.interests", interests([]));
    expect(queryClient.getQueryData(service.rpc.settings.interests.key())).toMatchObject({
      selected: ["Fantasy"],
    });
    await router.navigate({ to: "/sign-in" });
    await settledAt(router, "/interests-onboarding");
  });

  it("a complete person on /sign-in gets the onboarded snapshot before /home", async () => {
    const { guards } = await renderApp({ entries: ["/sign-in"] });
    expect(guards.written[0]).toEqual({ user: completeUser, onboarded: true });
  });

  it.each([false, true])(
    "/forgot-password opens for anyone (offline %s) without asking",
    async (offline) => {
      const { router, guards } = await renderApp({
        entries: ["/forgot-password"],
        account: { offline, snapshot: { user: completeUser, onboarded: true } },
      });
      expect(router.state.location.pathname).toBe("/forgot-password");
      expect(guards.log).toEqual([]);
    },
  );
});

describe("offline", () => {
  const snapshot = { user: completeUser, onboarded: true };

  it("with an onboarded snapshot /home opens without asking the service", async () => {
    const { router, guards, service, liveUserReads } = await renderApp({
      entries: ["/home"],
      account: { offline: true, snapshot, user: "fails" },
    });
    expect(router.state.location.pathname).toBe("/home");
    expect(guards.log).toEqual(["snapshot"]);
    expect(service.callsOf("settings.interests")).toEqual([]);
    // Nor does the rail ask for the live session.
    expect(liveUserReads.count).toBe(0);
    // The snapshot's person is the session: the rail shows their name.
    expect(screen.getByRole("link", { name: /Ada Obi/ })).toBeInTheDocument();
  });

  it("with an onboarded snapshot /sign-in goes to /home", async () => {
    const { router } = await renderApp({
      entries: ["/sign-in"],
      account: { offline: true, snapshot },
    });
    expect(router.state.location.pathname).toBe("/home");
  });

  it.each([
    ["no snapshot", null],
    ["a snapshot not onboarded", { user: completeUser, onboarded: false }],
  ])("with %s /home goes to /sign-in, which opens", async (_case, stored) => {
    const { router, guards } = await renderApp({
      entries: ["/home"],
      account: { offline: true, snapshot: stored },
    });
    expect(router.state.location.pathname).toBe("/sign-in");
    expect(guards.log.some((entry) => entry.includes("session"))).toBe(false);
  });
});
