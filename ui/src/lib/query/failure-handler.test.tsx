import { QueryObserver } from "@tanstack/react-query";
import { act, render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { Toaster } from "sonner";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createReachability } from "@/lib/connectivity/reachability";
import { RpcError } from "@/lib/rpc";
import {
  createReadFailureHandler,
  type ReadFailureDeps,
  refetchWhenReachable,
} from "./failure-handler";
import { createQueryClient } from "./policy";

const failure = (code: string, status: number, message = "") =>
  new RpcError({ defined: false, code, status, message });

function setup(offline: boolean) {
  const notices: Array<{ message: string; retry(): void }> = [];
  const deps: ReadFailureDeps = {
    onUnauthorized: vi.fn(),
    isOffline: vi.fn(async () => offline),
    showLoadFailed: (notice) => notices.push(notice),
  };
  const handler = createReadFailureHandler(deps);
  const handled: Promise<void>[] = [];
  const client = createQueryClient({
    onReadFailure: (error, query, c) => {
      handled.push(handler(error, query, c));
    },
  });
  return { client, deps, notices, settled: () => Promise.all(handled) };
}

/** Runs a read that fails with `error` through its retry. */
async function failingRead(client: ReturnType<typeof setup>["client"], error: unknown) {
  const fn = vi.fn().mockRejectedValue(error);
  const reading = client.fetchQuery({ queryKey: ["feed", "x"], queryFn: fn }).catch(() => {});
  await vi.advanceTimersByTimeAsync(1_000);
  await reading;
  return fn;
}

beforeEach(() => {
  vi.useFakeTimers();
});
afterEach(() => {
  vi.useRealTimers();
});

describe("failed cached reads", () => {
  it("shows no notice while the service is unreachable", async () => {
    const s = setup(true);
    await failingRead(s.client, failure("INTERNAL_SERVER_ERROR", 500, "Database is busy"));
    await s.settled();
    expect(s.deps.isOffline).toHaveBeenCalledTimes(1);
    expect(s.notices).toEqual([]);
  });

  it("shows one notice with the message once the retry has failed too, and Retry reads again", async () => {
    const s = setup(false);
    const fn = await failingRead(
      s.client,
      failure("INTERNAL_SERVER_ERROR", 500, "Database is busy"),
    );
    await s.settled();
    expect(fn).toHaveBeenCalledTimes(2);
    expect(s.notices).toHaveLength(1);
    expect(s.notices[0]?.message).toBe("Database is busy");

    fn.mockResolvedValue("fresh");
    s.notices[0]?.retry();
    await vi.advanceTimersByTimeAsync(0);
    expect(fn).toHaveBeenCalledTimes(3);
    expect(s.client.getQueryData(["feed", "x"])).toBe("fresh");
  });

  it.each([
    ["code UNAUTHORIZED", failure("UNAUTHORIZED", 401)],
    ["status 401 under another code", failure("SESSION_EXPIRED", 401)],
    ["a plain failure record", { code: "UNAUTHORIZED", status: 401, message: "Unauthorized" }],
  ])("signs out once and shows nothing for %s", async (_name, error) => {
    const s = setup(false);
    await failingRead(s.client, error);
    await s.settled();
    expect(s.deps.onUnauthorized).toHaveBeenCalledTimes(1);
    expect(s.deps.isOffline).not.toHaveBeenCalled();
    expect(s.notices).toEqual([]);
  });

  it("treats a cancelled read as no failure", async () => {
    const s = setup(false);
    const reading = s.client
      .fetchQuery({ queryKey: ["feed", "x"], queryFn: () => new Promise(() => {}) })
      .catch(() => {});
    await vi.advanceTimersByTimeAsync(0);
    await s.client.cancelQueries({ queryKey: ["feed", "x"] }, { revert: false });
    await reading;
    const aborted = new DOMException("The operation was aborted.", "AbortError");
    await failingRead(s.client, aborted);
    await s.settled();
    expect(s.deps.isOffline).not.toHaveBeenCalled();
    expect(s.deps.onUnauthorized).not.toHaveBeenCalled();
    expect(s.notices).toEqual([]);
  });

  it("leaves actions to their callers", async () => {
    const s = setup(false);
    await s.client
      .getMutationCache()
      .build(s.client, { mutationFn: () => Promise.reject(failure("UNAUTHORIZED", 401)) })
      .execute(undefined)
      .catch(() => {});
    await s.settled();
    expect(s.deps.onUnauthorized).not.toHaveBeenCalled();
    expect(s.notices).toEqual([]);
  });
});

describe("back online", () => {
  it("fetches again the reads on screen that are stale or failed, and nothing else", async () => {
    const client = createQueryClient();
    let reachable = false;
    const reachability = createReachability({
      desktop: () => true,
      probe: async () => reachable,
      platformOnline: () => true,
      now: () => Date.now(),
      events: null,
    });
    refetchWhenReachable(client, reachability);
    const now = Date.now();
    const reads = {
      stale: { updatedAt: now - 60_000, fn: vi.fn().mockResolvedValue("stale, read again") },
      fresh: { updatedAt: now, fn: vi.fn().mockResolvedValue("fresh, read again") },
      failed: {
        updatedAt: now,
        fn: vi.fn().mockRejectedValueOnce(new Error("down")).mockResolvedValue("read again"),
      },
    };
    for (const [name, { updatedAt, fn }] of Object.entries(reads)) {
      client.setQueryData(["feed", name], "seen", { updatedAt });
      new QueryObserver(client, {
        queryKey: ["feed", name],
        queryFn: fn,
        retry: false,
        refetchOnMount: false,
      }).subscribe(() => {});
    }
    client.setQueryData(["feed", "not shown"], "seen", { updatedAt: now - 60_000 });
    // The failed read failed while the service was away: it holds the error and its data.
    await client.refetchQueries({ queryKey: ["feed", "failed"] });
    expect(client.getQueryState(["feed", "failed"])).toMatchObject({
      status: "error",
      data: "seen",
    });

    reachability.subscribe(() => {});
    await vi.advanceTimersByTimeAsync(0);
    expect(reachability.offline()).toBe(true);
    expect(reads.stale.fn).not.toHaveBeenCalled();

    reachable = true;
    await reachability.checkNow();
    await vi.advanceTimersByTimeAsync(0);
    expect(client.getQueryData(["feed", "stale"])).toBe("stale, read again");
    expect(client.getQueryData(["feed", "failed"])).toBe("read again");
    expect(reads.fresh.fn).not.toHaveBeenCalled();
    expect(client.getQueryState(["feed", "not shown"])).toMatchObject({
      status: "success",
      fetchStatus: "idle",
      dataUpdatedAt: now - 60_000,
    });
  });
});

describe("the interface's notice", () => {
  it("says Something didn't load with the message and a working Retry", async () => {
    vi.useRealTimers();
    const { queryClient } = await import("./index");
    render(<Toaster />);
    let calls = 0;
    const observer = new QueryObserver(queryClient, {
      queryKey: ["notice-test"],
      queryFn: () => {
        calls += 1;
        return calls <= 2 ? Promise.reject(new Error("The shelf is gone")) : Promise.resolve("ok");
      },
      retryDelay: 0,
    });
    const stop = observer.subscribe(() => {});
    expect(await screen.findByText("Something didn't load")).toBeInTheDocument();
    expect(screen.getByText("The shelf is gone")).toBeInTheDocument();

    await userEvent.click(screen.getByRole("button", { name: "Retry" }));
    await act(async () => {
      await vi.waitFor(() => expect(observer.getCurrentResult().data).toBe("ok"));
    });
    expect(calls).toBe(3);
    stop();
  });
});
