import { describe, expect, it, vi } from "vitest";
import {
  createForcedSignOut,
  forgetAccountData,
  isSignedOutPath,
  localSignOut,
  userSignOut,
} from "./sign-out";

function recordingSteps(failing: string[] = []) {
  const order: string[] = [];
  const step = (name: string) => async () => {
    order.push(name);
    if (failing.includes(name)) throw new Error(`${name} failed`);
  };
  return {
    order,
    steps: {
      deleteSnapshot: step("snapshot"),
      clearToken: step("token"),
      clearQueryCache: step("query cache"),
      deletePersistedCache: step("persisted cache"),
    },
  };
}

describe("local sign-out", () => {
  it("removes the snapshot, the token, the query cache and the persisted cache, in this order", async () => {
    const { order, steps } = recordingSteps();
    await localSignOut(steps);
    expect(order).toEqual(["snapshot", "token", "query cache", "persisted cache"]);
  });

  it("runs every step past a failing one and then reports the first failure", async () => {
    const { order, steps } = recordingSteps(["snapshot", "query cache"]);
    await expect(localSignOut(steps)).rejects.toThrow("snapshot failed");
    expect(order).toEqual(["snapshot", "token", "query cache", "persisted cache"]);
  });
});

describe("forgetting an earlier account", () => {
  it("removes the snapshot and both caches past a failing step, and keeps the token", async () => {
    const { order, steps } = recordingSteps(["snapshot"]);
    await expect(forgetAccountData(steps)).rejects.toThrow("snapshot failed");
    expect(order).toEqual(["snapshot", "query cache", "persisted cache"]);
  });
});

describe("user sign-out", () => {
  it.each([
    ["answers", async () => ({ data: null, error: { status: 500, statusText: "" } })],
    ["cannot be reached", () => Promise.reject(new TypeError("Failed to fetch"))],
  ])("signs out locally and goes to /sign-in when the service %s", async (_, service) => {
    const order: string[] = [];
    await userSignOut({
      signOutOnService: async () => {
        order.push("service");
        return service();
      },
      localSignOut: async () => {
        order.push("local");
      },
      navigate: (path) => {
        order.push(path);
      },
    });
    expect(order).toEqual(["service", "local", "/sign-in"]);
  });
});

describe("forced sign-out", () => {
  function setup(path: string, local = async () => undefined) {
    const deps = {
      localSignOut: vi.fn(local),
      currentPath: () => path,
      loadAt: vi.fn(),
    };
    return { deps, forced: createForcedSignOut(deps) };
  }

  it("signs out and loads /sign-in once for ten simultaneous refusals", async () => {
    const { deps, forced } = setup("/home");
    await Promise.all(Array.from({ length: 10 }, () => forced()));
    await forced();
    expect(deps.localSignOut).toHaveBeenCalledTimes(1);
    expect(deps.loadAt).toHaveBeenCalledTimes(1);
    expect(deps.loadAt).toHaveBeenCalledWith("/sign-in");
  });

  it("loads /sign-in even when the local sign-out fails", async () => {
    const { deps, forced } = setup("/library", () => Promise.reject(new Error("store closed")));
    await forced();
    expect(deps.loadAt).toHaveBeenCalledWith("/sign-in");
  });

  it.each([
    ["/sign-in", true],
    ["/sign-in/x", true],
    ["/sign-up", true],
    ["/verify-email", true],
    ["/forgot-password", true],
    ["/get-app", true],
    ["/sign-inx", false],
    ["/home", false],
    ["/", false],
    ["/profile/sign-in", false],
  ])("on %s counts as a signed-out screen: %s", async (path, signedOut) => {
    expect(isSignedOutPath(path)).toBe(signedOut);
    const { deps, forced } = setup(path);
    await forced();
    expect(deps.loadAt).toHaveBeenCalledTimes(signedOut ? 0 : 1);
    expect(deps.localSignOut).toHaveBeenCalledTimes(signedOut ? 0 : 1);
  });
});
