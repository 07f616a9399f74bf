import { QueryClient } from "@tanstack/react-query";
import { afterEach, describe, expect, it, vi } from "vitest";
import { queryKey } from "@/lib/rpc/keys";
import {
  createSessionOperations,
  SESSION_QUERY_KEY,
  SESSION_STALE_TIME_MS,
  type SessionReader,
} from "./session-query";
import type { AuthResult, SessionRecord } from "./types";

const ada = { user: { id: "u1", name: "Ada" }, session: { id: "s1" } } as unknown as SessionRecord;
const ok = (data: unknown) => ({ data, error: null }) as AuthResult<SessionRecord | null>;

let clients: QueryClient[] = [];
afterEach(() => {
  for (const c of clients) c.clear();
  clients = [];
  vi.useRealTimers();
});

function setup(answer: AuthResult<SessionRecord | null> = ok(ada)) {
  const queryClient = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  clients.push(queryClient);
  const reader = { getSession: vi.fn(async () => answer) } satisfies SessionReader;
  const signalLiveSession = vi.fn();
  const ops = createSessionOperations({ queryClient, reader, signalLiveSession });
  return { queryClient, reader, signalLiveSession, ops };
}

describe("ensure session", () => {
  it("fetches the session when nothing is cached and keeps it under auth/session", async () => {
    const t = setup();
    expect(await t.ops.ensureSession()).toEqual(ada);
    expect(t.queryClient.getQueryData(SESSION_QUERY_KEY)).toEqual(ada);
    expect(await t.ops.ensureSession()).toEqual(ada);
    expect(t.reader.getSession).toHaveBeenCalledTimes(1);
  });

  it("takes an answer without both user and session as nobody signed in", async () => {
    const t = setup(ok({ user: { id: "u1" } }));
    expect(await t.ops.ensureSession()).toBeNull();
  });

  it("returns a fresh cached null without asking the service, and asks once it is stale", async () => {
    vi.useFakeTimers({ toFake: ["Date"] });
    const t = setup(ok(null));
    t.queryClient.setQueryData(SESSION_QUERY_KEY, null);
    expect(await t.ops.ensureSession()).toBeNull();
    expect(t.reader.getSession).not.toHaveBeenCalled();
    vi.setSystemTime(Date.now() + SESSION_STALE_TIME_MS + 1);
    expect(await t.ops.ensureSession()).toBeNull();
    expect(t.reader.getSession).toHaveBeenCalledTimes(1);
  });

  it("returns an old cached session at once and refreshes it in the background", async () => {
    vi.useFakeTimers({ toFake: ["Date"] });
    const t = setup(ok({ ...ada, user: { ...ada.user, name: "Ada L." } }));
    t.queryClient.setQueryData(SESSION_QUERY_KEY, ada);
    vi.setSystemTime(Date.now() + SESSION_STALE_TIME_MS - 1);
    expect(await t.ops.ensureSession()).toEqual(ada);
    expect(t.reader.getSession).not.toHaveBeenCalled();

    vi.setSystemTime(Date.now() + 2);
    expect(await t.ops.ensureSession()).toEqual(ada);
    expect(t.reader.getSession).toHaveBeenCalledTimes(1);
    await vi.waitFor(() =>
      expect(t.queryClient.getQueryData<SessionRecord>(SESSION_QUERY_KEY)?.user.name).toBe(
        "Ada L.",
      ),
    );
  });

  it("fails with the 401 the failure handling recognises", async () => {
    const t = setup({
      data: null,
      error: { status: 401, statusText: "Unauthorized", message: "Session expired" },
    });
    await expect(t.ops.ensureSession()).rejects.toMatchObject({
      status: 401,
      message: "Session expired",
    });
  });
});

describe("drop and reload", () => {
  it("drops only the cached session", async () => {
    const t = setup();
    const work = queryKey(["catalog", "getWork"], { id: "w1" });
    t.queryClient.setQueryData(SESSION_QUERY_KEY, ada);
    t.queryClient.setQueryData(work, { id: "w1" });
    t.ops.dropSessionQuery();
    expect(t.queryClient.getQueryState(SESSION_QUERY_KEY)).toBeUndefined();
    expect(t.queryClient.getQueryData(work)).toEqual({ id: "w1" });
  });

  it("reads the session past the cookie cache, signals the live state, and marks the session and every profile stale", async () => {
    const t = setup();
    const profile = (id: string) => queryKey(["social", "userProfile"], { userId: id });
    const work = queryKey(["catalog", "getWork"], { id: "w1" });
    t.queryClient.setQueryData(SESSION_QUERY_KEY, ada);
    for (const key of [profile("u1"), profile("u2"), work]) t.queryClient.setQueryData(key, {});

    await t.ops.reloadSession();

    expect(t.reader.getSession).toHaveBeenCalledWith({ disableCookieCache: true });
    expect(t.signalLiveSession).toHaveBeenCalledTimes(1);
    const invalidated = (key: readonly unknown[]) =>
      t.queryClient.getQueryState(key)?.isInvalidated;
    expect(invalidated(SESSION_QUERY_KEY)).toBe(true);
    expect(invalidated(profile("u1"))).toBe(true);
    expect(invalidated(profile("u2"))).toBe(true);
    expect(invalidated(work)).toBe(false);
  });
});
