// The real route table in memory, for route and shell tests: a memory history, a query cache
// with the interface's policy, an RPC client answering from per-procedure handlers, and guard
// services decided by a small account fixture.

import type { QueryClient } from "@tanstack/react-query";
import { createMemoryHistory, RouterProvider } from "@tanstack/react-router";
import { render, screen, waitFor } from "@testing-library/react";
import { I18nextProvider } from "react-i18next";
import { expect } from "vitest";
import type { GuardServices, ShellUser, SnapshotLike } from "@/features/shell/guards";
import { ensureInterests } from "@/features/shell/interests";
import { i18n } from "@/lib/i18n";
import { persistQueryCache } from "@/lib/query/persister";
import { createQueryClient } from "@/lib/query/policy";
import { createRpcClient, encodeEnvelope, type RpcClient } from "@/lib/rpc";
import { createAppRouter } from "@/router";

export type Handler = (input: unknown) => unknown;

/** A failure a handler throws: the service answers with this status and message. */
export class ServiceFailure extends Error {
  constructor(
    readonly status: number,
    message: string,
    readonly code = "INTERNAL_SERVER_ERROR",
  ) {
    super(message);
  }
}

export interface FakeService {
  rpc: RpcClient;
  calls: Array<{ procedure: string; input: unknown }>;
  handle(procedure: string, handler: Handler): void;
  /** Calls of one procedure, in order. */
  callsOf(procedure: string): unknown[];
}

const json = (status: number, value: unknown) =>
  new Response(JSON.stringify(encodeEnvelope(value)), {
    status,
    headers: { "content-type": "application/json" },
  });

/** The service behind the RPC client: procedures without a handler answer 404. */
export function fakeService(handlers: Record<string, Handler> = {}): FakeService {
  const table = new Map(Object.entries(handlers));
  const calls: FakeService["calls"] = [];
  const fetch = async (url: RequestInfo | URL, init?: RequestInit) => {
    const [namespace, name] = new URL(String(url)).pathname.replace(/^\/rpc\//, "").split("/");
    const procedure = `${namespace}.${name}`;
    const body = JSON.parse(String(init?.body ?? "{}")) as { json?: unknown };
    calls.push({ procedure, input: body.json });
    const handler = table.get(procedure);
    if (!handler) {
      return json(404, { defined: false, code: "NOT_FOUND", status: 404, message: procedure });
    }
    try {
      return json(200, await handler(body.json));
    } catch (error) {
      const failure =
        error instanceof ServiceFailure ? error : new ServiceFailure(500, String(error));
      return json(failure.status, {
        defined: false,
        code: failure.code,
        status: failure.status,
        message: failure.message,
      });
    }
  };
  return {
    rpc: createRpcClient({ baseUrl: "http://127.0.0.1:18787", getToken: () => null, fetch }),
    calls,
    handle: (procedure, handler) => table.set(procedure, handler),
    callsOf: (procedure) => calls.filter((c) => c.procedure === procedure).map((c) => c.input),
  };
}

export const completeUser: ShellUser = {
  id: "u1",
  name: "Ada Obi",
  email: "ada@example.com",
  emailVerified: true,
  username: "ada",
  image: null,
};

/** Who is using the app, as the guards see it. */
export interface Account {
  offline?: boolean;
  snapshot?: SnapshotLike | null;
  /** The signed-in person; null: nobody. "fails": the session request fails. */
  user?: ShellUser | null | "fails";
  onboardingComplete?: boolean;
}

export interface FakeGuards extends GuardServices {
  /** What was asked, in order: "session", "fresh session", "snapshot", "write snapshot". */
  log: string[];
  written: Array<{ user: ShellUser; onboarded: boolean }>;
  account: Account;
}

/** Guard services over `account`; interests come from the fake service through the cache. */
export function fakeGuards(account: Account, queryClient: QueryClient, rpc: RpcClient): FakeGuards {
  const log: string[] = [];
  const written: FakeGuards["written"] = [];
  const session = async () => {
    if (account.user === "fails") throw new Error("session request failed");
    return account.user ? { user: account.user } : null;
  };
  return {
    log,
    written,
    account,
    isOffline: async () => account.offline ?? false,
    readSnapshot: async () => {
      log.push("snapshot");
      return account.snapshot ?? null;
    },
    writeSnapshot: async (user, onboarded) => {
      log.push("write snapshot");
      written.push({ user, onboarded });
    },
    ensureSession: () => {
      log.push("session");
      return session();
    },
    fetchSession: () => {
      log.push("fresh session");
      return session();
    },
    ensureInterests: () => ensureInterests(queryClient, rpc),
    fetchInterests: () => rpc.settings.interests(),
    onboardingComplete: async () => account.onboardingComplete ?? false,
    keepsSessionData: async () => {
      log.push("keeps session data");
      return Boolean(account.snapshot);
    },
    signOutLocally: async () => {
      log.push("sign out locally");
      account.snapshot = null;
    },
    forgetEarlierAccount: async () => {
      log.push("forget earlier account");
      account.snapshot = null;
    },
  };
}

export interface AppOptions {
  account?: Account;
  /** Procedure handlers; `settings.interests` answers one selected genre unless given. */
  service?: Record<string, Handler>;
  /** History entries; the last one is where the app opens. */
  entries?: string[];
  liveUser?: ShellUser | null;
}

/** Renders the application at the last of `entries` and waits for the first screen. */
export async function renderApp(options: AppOptions = {}) {
  const queryClient = createQueryClient();
  // The cache's copy lives in memory for this render only, so no render restores another's.
  const device = new Map<string, unknown>();
  persistQueryCache(queryClient, {
    storage: {
      get: async (key) => device.get(key) ?? null,
      set: async (key, value) => {
        device.set(key, value);
      },
      delete: async (key) => {
        device.delete(key);
      },
    },
  });
  const service = fakeService({
    "settings.interests": () => ({ all: ["Romance", "Fantasy"], selected: ["Fantasy"] }),
    "compliance.status": () => ({ policies: { outstanding: [], blocking: false } }),
    "messaging.unreadTotal": () => ({ count: 0 }),
    ...options.service,
  });
  const guards = fakeGuards({ user: completeUser, ...options.account }, queryClient, service.rpc);
  const entries = options.entries ?? ["/home"];
  const liveUserReads = { count: 0 };
  const history = createMemoryHistory({ initialEntries: entries });
  const router = createAppRouter(
    {
      queryClient,
      rpc: service.rpc,
      guards,
      useLiveUser: () => {
        liveUserReads.count += 1;
        return options.liveUser ?? null;
      },
    },
    history,
  );
  const view = render(
    <I18nextProvider i18n={i18n}>
      <RouterProvider router={router} />
    </I18nextProvider>,
  );
  // A failed read is retried once after a second before the route gives up.
  await waitFor(() => expect(router.state.status).toBe("idle"), { timeout: 3000 });
  return { router, history, queryClient, service, guards, view, liveUserReads };
}

/** Waits until the router has settled at `pathname`. */
export async function settledAt(
  router: { state: { location: { pathname: string }; status: string } },
  pathname: string,
) {
  await waitFor(() => {
    expect(router.state.location.pathname).toBe(pathname);
    expect(router.state.status).toBe("idle");
  });
}

export { screen };
