// The page's session as the rest of the interface meets it: the procedure client reading the
// token, local sign-out against the store, and the forced sign-out behind failed cached reads.
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { ChannelHandle } from "@/lib/bridge";
import { type FakeBridge, installFakeBridge } from "../../../tests/fake-bridge";

let fake: FakeBridge | null = null;
const requests: Array<{ url: string; authorization: string | undefined }> = [];
// Procedure answers are value envelopes.
const emptyEnvelope = () => Response.json({ json: null });
let answer: () => Response = emptyEnvelope;

beforeEach(() => {
  vi.resetModules();
  requests.length = 0;
  answer = emptyEnvelope;
  vi.stubGlobal(
    "fetch",
    vi.fn(async (input: RequestInfo | URL, init?: RequestInit) => {
      const headers = (init?.headers ?? {}) as Record<string, string>;
      requests.push({ url: String(input), authorization: headers.authorization });
      return answer();
    }),
  );
});
afterEach(async () => {
  // Let the session refetch that follows a sign-in finish inside its own test.
  await new Promise((resolve) => setTimeout(resolve, 20));
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
  fake?.uninstall();
  fake = null;
  window.localStorage.clear();
});

/** A shell whose store lives in `values`. */
function installShell(values: Map<string, unknown>) {
  fake = installFakeBridge({
    "store.load": () => null,
    "store.get": (args) => values.get(String(args?.key)),
    "store.set": (args) => {
      values.set(String(args?.key), args?.value);
    },
    "store.delete": (args) => {
      values.delete(String(args?.key));
    },
  });
}

async function loadPage() {
  const auth = await import("@/lib/auth");
  const { rpc } = await import("@/lib/rpc-client");
  const { queryClient } = await import("@/lib/query");
  return { auth, rpc, queryClient };
}

describe("the token on procedure calls", () => {
  it("inside the shell: read from the store once, then carried by both transports", async () => {
    installShell(new Map([["auth.bearerToken", "stored-token"]]));
    const { rpc } = await loadPage();
    await rpc.call(["catalog", "getWork"], { id: "w1" });
    await rpc.keepAlive.call(["library", "updateProgress"], { chapterId: "c1" });
    expect(requests.map((r) => r.authorization)).toEqual([
      "Bearer stored-token",
      "Bearer stored-token",
    ]);
    const tokenReads = fake?.calls.filter(
      (c) => c.op === "store.get" && c.args?.key === "auth.bearerToken",
    );
    expect(tokenReads).toHaveLength(1);
  });

  it("inside the shell: a token from set-auth-token is used by the next call", async () => {
    const values = new Map<string, unknown>();
    installShell(values);
    const { auth, rpc } = await loadPage();
    answer = () => Response.json({}, { headers: { "set-auth-token": "fresh" } });
    await auth.authClient.signInEmail({ email: "ada@example.test", password: "pw" });
    answer = emptyEnvelope;
    await rpc.call(["catalog", "getWork"], { id: "w1" });
    expect(requests.at(-1)?.authorization).toBe("Bearer fresh");
    expect(values.get("auth.bearerToken")).toBe("fresh");
  });

  it("outside the shell: nothing is kept and no request carries an authorization header", async () => {
    const { auth, rpc } = await loadPage();
    answer = () => Response.json({}, { headers: { "set-auth-token": "fresh" } });
    await auth.authClient.signInEmail({ email: "ada@example.test", password: "pw" });
    answer = emptyEnvelope;
    await auth.authClient.getSession();
    await rpc.call(["catalog", "getWork"], { id: "w1" });
    expect(requests.length).toBeGreaterThanOrEqual(3);
    expect(requests.filter((r) => r.authorization !== undefined)).toEqual([]);
    expect(window.localStorage.getItem("auth.bearerToken")).toBeNull();
  });
});

describe("local sign-out", () => {
  it("leaves no token, snapshot or persisted cache on the device and an empty query cache", async () => {
    const values = new Map<string, unknown>([
      ["auth.bearerToken", "tok"],
      ["session.snapshot", { user: { id: "u1" }, onboarded: true, savedAt: 1 }],
      ["query.cache", '{"buster":"","timestamp":1,"clientState":{"queries":[],"mutations":[]}}'],
      ["app_language", "yo"],
    ]);
    installShell(values);
    const { auth, queryClient } = await loadPage();
    expect(await auth.tokenStore.read()).toBe("tok");
    queryClient.setQueryData([["catalog", "getWork"], { input: { id: "w1" } }], { id: "w1" });
    queryClient.getMutationCache().build(queryClient, { mutationKey: ["x"] });

    await auth.signOutLocally();

    expect([...values.keys()]).toEqual(["app_language"]);
    expect(queryClient.getQueryCache().getAll()).toHaveLength(0);
    expect(queryClient.getMutationCache().getAll()).toHaveLength(0);
    expect(await auth.tokenStore.read()).toBeNull();
  });
});

describe("forced sign-out behind failed cached reads", () => {
  function unauthorized() {
    return Object.assign(new Error("Unauthorized"), { code: "UNAUTHORIZED", status: 401 });
  }

  async function failTenReads(path: string) {
    window.history.replaceState(null, "", path);
    const values = new Map<string, unknown>([["auth.bearerToken", "tok"]]);
    installShell(values);
    const assign = vi.spyOn(window.location, "assign").mockImplementation(() => undefined);
    const { queryClient } = await loadPage();
    await Promise.all(
      Array.from({ length: 10 }, (_, i) =>
        queryClient
          .fetchQuery({
            queryKey: ["read", i],
            queryFn: () => Promise.reject(unauthorized()),
            retry: false,
          })
          .catch(() => undefined),
      ),
    );
    // The failure handler and the sign-out run after the reads have settled.
    await new Promise((resolve) => setTimeout(resolve, 50));
    return { assign, values };
  }

  it("signs out and loads /sign-in once for ten reads refused at the same time", async () => {
    const { assign, values } = await failTenReads("/home");
    expect(assign).toHaveBeenCalledTimes(1);
    expect(assign).toHaveBeenCalledWith("/sign-in");
    expect(values.has("auth.bearerToken")).toBe(false);
  });

  it.each(["/sign-in", "/verify-email"])("changes nothing on %s", async (path) => {
    const { assign, values } = await failTenReads(path);
    expect(assign).not.toHaveBeenCalled();
    expect(values.get("auth.bearerToken")).toBe("tok");
  });
});

describe("provider sign-in as the buttons start it", () => {
  it("inside the shell: listener, browser, exchange, token kept, then a full load of /home", async () => {
    const values = new Map<string, unknown>();
    installShell(values);
    const assign = vi.spyOn(window.location, "assign").mockImplementation(() => undefined);
    fake?.handle("start_sign_in_listener", () => 40001);
    fake?.handle("opener.open_url", (args) => {
      expect(String(args?.url)).toMatch(
        /^http:\/\/127\.0\.0\.1:18787\/desktop-auth\/start\?provider=google&port=40001&challenge=[\w-]{43}$/,
      );
      const listener = fake?.calls.find((c) => c.op === "start_sign_in_listener");
      setTimeout(() => fake?.deliver(listener?.args?.onCallback as ChannelHandle, "code=c1"), 0);
      return null;
    });
    answer = () => Response.json({ token: "desk-token" });
    const { auth } = await loadPage();

    await auth.signInWithProvider("google");

    expect(requests.at(-1)?.url).toBe("http://127.0.0.1:18787/desktop-auth/exchange");
    expect(values.get("auth.bearerToken")).toBe("desk-token");
    expect(assign).toHaveBeenCalledWith("/home");
  });

  it("outside the shell: the service's provider sign-in moves the window to the provider", async () => {
    const assign = vi.spyOn(window.location, "assign").mockImplementation(() => undefined);
    answer = () => Response.json({ url: "https://provider.example/consent", redirect: true });
    const { auth } = await loadPage();
    await auth.signInWithProvider("google");
    expect(requests[0]?.url).toBe("http://127.0.0.1:18787/api/auth/sign-in/social");
    expect(assign).toHaveBeenCalledWith("https://provider.example/consent");
  });

  it.each([
    ["the service's message", { message: "Provider unavailable" }, "Provider unavailable"],
    ["the fallback without one", {}, "Could not sign in. Please try again."],
  ])("outside the shell: a refusal shows %s", async (_, body, shown) => {
    answer = () => Response.json(body, { status: 400 });
    const { auth } = await loadPage();
    const error = await auth.signInWithProvider("google").catch((e: unknown) => e);
    expect(auth.providerSignInMessage(error)).toBe(shown);
  });

  it("shows nothing for a cancelled attempt", async () => {
    installShell(new Map());
    fake?.handle("start_sign_in_listener", () => 40002);
    fake?.handle("opener.open_url", () => null);
    const { auth } = await loadPage();
    const controller = new AbortController();
    const attempt = auth.signInWithProvider("apple", controller.signal);
    await vi.waitFor(() => expect(fake?.ops()).toContain("opener.open_url"));
    controller.abort();
    expect(auth.providerSignInMessage(await attempt.catch((e: unknown) => e))).toBeNull();
  });
});

describe("the guards keep the device in step with the service", () => {
  const readerA = { id: "u-a", name: "Reader A", email: "a@example.test", emailVerified: true };
  const readerB = {
    id: "u-b",
    name: "Reader B",
    email: "b@example.test",
    emailVerified: true,
    username: "readerb",
    accountType: "reader",
    privateProfile: false,
  };

  /** A device that A used: token, snapshot, and A's interests in the cache's copy. */
  async function deviceOfA() {
    const { QueryClient } = await import("@tanstack/react-query");
    const { snapshotText, takeSnapshot } = await import("@/lib/query/persister");
    const scratch = new QueryClient();
    scratch.setQueryData([["settings", "interests"], { type: "query" }], {
      all: ["Science"],
      selected: ["Science"],
    });
    return new Map<string, unknown>([
      ["auth.bearerToken", "token-of-a"],
      ["session.snapshot", { user: readerA, onboarded: true, savedAt: 1 }],
      ["query.cache", snapshotText(takeSnapshot(scratch, Date.now()))],
      ["app_language", "sw"],
    ]);
  }

  async function startPage(values: Map<string, unknown>, session: unknown) {
    installShell(values);
    fake?.handle("probe_reachable", () => true);
    answer = emptyEnvelope;
    vi.mocked(fetch).mockImplementation(async (input) => {
      const url = String(input);
      if (url.endsWith("/api/auth/get-session")) return Response.json(session);
      if (url.endsWith("/rpc/settings/interests")) {
        return Response.json({ json: { all: ["Poetry"], selected: ["Poetry"] } });
      }
      return emptyEnvelope();
    });
    const page = await loadPage();
    const { persistQueryCache } = await import("@/lib/query");
    // As the page does at start: the cache's copy is restored while the guards run.
    persistQueryCache(page.queryClient);
    const { createGuardServices } = await import("@/features/shell/guard-services");
    const { signedInGuard } = await import("@/features/shell/guards");
    const outcome = await signedInGuard(createGuardServices(page.queryClient, page.rpc));
    return { ...page, outcome };
  }

  it("a start that the service answers with nobody leaves nothing of the session behind", async () => {
    const values = await deviceOfA();
    const { auth, queryClient, outcome } = await startPage(values, null);
    expect(outcome).toEqual({ redirect: { to: "/sign-in" } });
    expect([...values.keys()]).toEqual(["app_language"]);
    expect(
      queryClient
        .getQueryCache()
        .getAll()
        .filter((q) => q.queryKey[0] !== "auth"),
    ).toEqual([]);
    expect(await auth.tokenStore.read()).toBeNull();
  });

  it("another person signed in: the earlier person's cached data and snapshot go", async () => {
    const values = await deviceOfA();
    values.set("auth.bearerToken", "token-of-b");
    const { queryClient, outcome } = await startPage(values, { user: readerB, session: {} });
    expect(outcome).toMatchObject({ admit: { user: { id: "u-b" }, fromSnapshot: false } });
    expect(queryClient.getQueryData([["settings", "interests"], { type: "query" }])).toMatchObject({
      selected: ["Poetry"],
    });
    expect(values.get("session.snapshot")).toMatchObject({ user: { id: "u-b" } });
    expect(values.get("auth.bearerToken")).toBe("token-of-b");
    expect(String(values.get("query.cache") ?? "")).not.toContain("Science");
  });
});
