import { onlineManager, QueryObserver } from "@tanstack/react-query";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { RpcError } from "@/lib/rpc";
import { rpc } from "@/lib/rpc-client";
import { interestsForGuards, SESSION_QUERY_KEY } from "./overrides";
import { createQueryClient, retryDelay } from "./policy";

const serverError = () =>
  new RpcError({ defined: false, code: "INTERNAL_SERVER_ERROR", status: 500, message: "" });
const refusal = (code: string, status: number) =>
  new RpcError({ defined: false, code, status, message: "" });

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(new Date("2025-03-01T10:00:00Z"));
});
afterEach(() => {
  onlineManager.setOnline(true);
  vi.useRealTimers();
});

describe("retry delay", () => {
  it.each([
    [0, 1000],
    [1, 2000],
    [4, 16000],
    [5, 30000],
    [12, 30000],
  ])("waits min(1000 × 2^n, 30000) ms before retry %i", (n, ms) => {
    expect(retryDelay(n)).toBe(ms);
  });
});

describe("reads", () => {
  it("retries a failed read once, after one second, then keeps the error", async () => {
    const client = createQueryClient();
    const fn = vi.fn().mockRejectedValue(serverError());
    const fetching = client.fetchQuery({ queryKey: ["x"], queryFn: fn }).catch((e) => e);
    await vi.advanceTimersByTimeAsync(0);
    expect(fn).toHaveBeenCalledTimes(1);
    await vi.advanceTimersByTimeAsync(999);
    expect(fn).toHaveBeenCalledTimes(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(fn).toHaveBeenCalledTimes(2);
    expect(await fetching).toBeInstanceOf(RpcError);
    await vi.advanceTimersByTimeAsync(60_000);
    expect(fn).toHaveBeenCalledTimes(2);
  });

  it("never retries an action", async () => {
    const client = createQueryClient();
    const fn = vi.fn().mockRejectedValue(serverError());
    const running = client
      .getMutationCache()
      .build(client, { mutationFn: fn })
      .execute(undefined)
      .catch(() => {});
    await vi.advanceTimersByTimeAsync(60_000);
    await running;
    expect(fn).toHaveBeenCalledTimes(1);
  });

  it("keeps a read fresh for 30 seconds", async () => {
    const client = createQueryClient();
    const fn = vi.fn().mockResolvedValue(1);
    await client.fetchQuery({ queryKey: ["x"], queryFn: fn });
    vi.advanceTimersByTime(29_999);
    await client.fetchQuery({ queryKey: ["x"], queryFn: fn });
    expect(fn).toHaveBeenCalledTimes(1);
    vi.advanceTimersByTime(1);
    await client.fetchQuery({ queryKey: ["x"], queryFn: fn });
    expect(fn).toHaveBeenCalledTimes(2);
  });

  it("collects a result 24 hours after its last viewer left", async () => {
    const client = createQueryClient();
    const observer = new QueryObserver(client, { queryKey: ["x"], queryFn: () => 1 });
    const stop = observer.subscribe(() => {});
    await vi.advanceTimersByTimeAsync(0);
    stop();
    await vi.advanceTimersByTimeAsync(86_400_000 - 1);
    expect(client.getQueryData(["x"])).toBe(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(client.getQueryData(["x"])).toBeUndefined();
  });

  it("waits while the platform reports no network and fetches when it is back", async () => {
    const client = createQueryClient();
    client.mount();
    onlineManager.setOnline(false);
    const fn = vi.fn().mockResolvedValue("value");
    const observer = new QueryObserver(client, { queryKey: ["x"], queryFn: fn });
    const stop = observer.subscribe(() => {});
    await vi.advanceTimersByTimeAsync(0);
    expect(fn).not.toHaveBeenCalled();
    expect(observer.getCurrentResult().fetchStatus).toBe("paused");

    onlineManager.setOnline(true);
    await vi.advanceTimersByTimeAsync(0);
    expect(fn).toHaveBeenCalledTimes(1);
    expect(observer.getCurrentResult().data).toBe("value");
    stop();
    client.unmount();
  });
});

describe("overrides by procedure", () => {
  const client = createQueryClient();
  const options = (queryKey: readonly unknown[]) => client.defaultQueryOptions({ queryKey });

  it.each([
    ["the session", SESSION_QUERY_KEY, 300_000],
    ["messaging.list", rpc.messaging.list.key(), 10_000],
    ["library.finishedIds", rpc.library.finishedIds.key({}), 300_000],
    ["social.suggestions", rpc.social.suggestions.key({}), 600_000],
    [
      "gamification.leaderboard",
      rpc.gamification.leaderboard.key({ metric: "points", period: "week" }),
      600_000,
    ],
    ["support.getFaqs", rpc.support.getFaqs.key({}), 3_600_000],
    ["catalog.getChapter", rpc.catalog.getChapter.key({ id: "c1" }), 0],
    ["catalog.getWork (no override)", rpc.catalog.getWork.key({ id: "w1" }), 30_000],
  ] as const)("%s is fresh for the listed time", (_name, key, staleTime) => {
    expect(options(key).staleTime).toBe(staleTime);
  });

  it("refetches the conversation list and the unread total while shown", () => {
    expect(options(rpc.messaging.list.key()).refetchInterval).toBe(20_000);
    expect(options(rpc.messaging.unreadTotal.key({})).refetchInterval).toBe(30_000);
  });

  it("asks compliance again after a minute while it is recorded as none", async () => {
    const key = rpc.compliance.status.key({});
    await client.fetchQuery({ queryKey: key, queryFn: () => null });
    const query = client.getQueryCache().find({ queryKey: key });
    if (!query) throw new Error("no entry");
    const staleTime = options(key).staleTime;
    if (typeof staleTime !== "function") throw new Error("expected a rule");
    expect(staleTime(query)).toBe(60_000);
    query.setData({ policies: { outstanding: [], blocking: false } });
    expect(staleTime(query)).toBe(1_800_000);
  });

  it("never retries an open chat's detail or read state, and refetches them when shown", async () => {
    for (const key of [
      rpc.messaging.detail.key({ conversationId: "d1" }),
      rpc.messaging.readState.key({ conversationId: "d1" }),
    ]) {
      const fn = vi.fn().mockRejectedValue(serverError());
      const fetching = client.fetchQuery({ queryKey: key, queryFn: fn }).catch(() => {});
      await vi.advanceTimersByTimeAsync(5_000);
      await fetching;
      expect(fn).toHaveBeenCalledTimes(1);
      expect(options(key).refetchOnMount).toBe("always");
    }
  });

  it.each([
    ["FORBIDDEN", refusal("FORBIDDEN", 403), 1],
    ["NOT_FOUND", refusal("NOT_FOUND", 404), 1],
    ["another failure", serverError(), 2],
  ])("retries a club's detail after %s as the rule says", async (_name, error, calls) => {
    const fn = vi.fn().mockRejectedValue(error);
    const key = rpc.community.detail.key({ id: `club-${calls}-${_name}` });
    const fetching = client.fetchQuery({ queryKey: key, queryFn: fn }).catch(() => {});
    await vi.advanceTimersByTimeAsync(5_000);
    await fetching;
    expect(fn).toHaveBeenCalledTimes(calls);
  });

  it("keeps the guards' interests read fresh for five minutes", async () => {
    const fn = vi.fn().mockResolvedValue({ all: [], selected: [] });
    const key = rpc.settings.interests.key();
    await client.fetchQuery({ queryKey: key, queryFn: fn, ...interestsForGuards });
    vi.advanceTimersByTime(299_999);
    await client.fetchQuery({ queryKey: key, queryFn: fn, ...interestsForGuards });
    expect(fn).toHaveBeenCalledTimes(1);
  });
});
