import { MutationObserver, onlineManager, type QueryClient } from "@tanstack/react-query";
import { toast } from "sonner";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { setInterestsAction } from "@/features/account/interests-saves";
import { setUsernameAction } from "@/features/account/username-action";
import { i18n } from "@/lib/i18n";
import { createRpcClient, type RpcClient } from "@/lib/rpc";
import { fakeService, ServiceFailure } from "../../../tests/app-harness";
import { actionOptions, registerActions } from "./actions";
import { PERSISTED_CACHE_KEY, persistQueryCache, type SnapshotStorage } from "./persister";
import { createQueryClient } from "./policy";

/** The device store as a plain map, shared by the clients of one "installation". */
function device() {
  const values = new Map<string, string>();
  const storage: SnapshotStorage = {
    get: async (key) => values.get(key) ?? null,
    set: async (key, value) => {
      values.set(key, value);
    },
    delete: async (key) => {
      values.delete(key);
    },
  };
  const savedActions = () => {
    const text = values.get(PERSISTED_CACHE_KEY);
    return text ? (JSON.parse(text).clientState.mutations as unknown[]).length : 0;
  };
  return { storage, savedActions };
}

/** A started interface: the cache with every action registered, restored from `storage`. */
async function start(rpc: RpcClient, storage: SnapshotStorage) {
  const client = createQueryClient();
  registerActions(client, rpc, [setInterestsAction, setUsernameAction]);
  // As the provider does: follows the platform's network flag.
  client.mount();
  const restored = await persistQueryCache(client, { storage, interval: 0 }).restored;
  return { client, restored };
}

/** Starts `setInterests` as a screen does. */
function changeInterests(client: QueryClient, rpc: RpcClient, genres: string[]) {
  const observer = new MutationObserver(client, actionOptions(setInterestsAction, { client, rpc }));
  return observer.mutate({ genres }).catch(() => undefined);
}

const started: QueryClient[] = [];
beforeEach(() => {
  onlineManager.setOnline(true);
});
afterEach(() => {
  for (const client of started.splice(0)) client.unmount();
  onlineManager.setOnline(true);
  toast.dismiss();
});

describe("an action started while the platform reports no network", () => {
  it("waits, and is sent once when the network is back", async () => {
    const service = fakeService({ "settings.setInterests": () => null });
    const { client } = await start(service.rpc, device().storage);
    started.push(client);
    onlineManager.setOnline(false);

    const done = changeInterests(client, service.rpc, ["Poetry"]);
    await new Promise((resolve) => setTimeout(resolve, 20));
    expect(service.callsOf("settings.setInterests")).toEqual([]);
    expect(client.getMutationCache().getAll()[0]?.state).toMatchObject({
      isPaused: true,
      status: "pending",
    });

    onlineManager.setOnline(true);
    await done;
    // Coming back again, or the window regaining focus, sends nothing more.
    onlineManager.setOnline(false);
    onlineManager.setOnline(true);
    await client.resumePausedMutations();
    expect(service.callsOf("settings.setInterests")).toEqual([{ genres: ["Poetry"] }]);
  });

  it("keeps several in order: each is sent after the one before it was answered", async () => {
    const order: string[] = [];
    const service = fakeService({
      "settings.setInterests": async (input) => {
        const { genres } = input as { genres: string[] };
        order.push(`start ${genres.join()}`);
        await new Promise((resolve) => setTimeout(resolve, 10));
        order.push(`end ${genres.join()}`);
        return null;
      },
    });
    const { client } = await start(service.rpc, device().storage);
    started.push(client);
    onlineManager.setOnline(false);
    const first = changeInterests(client, service.rpc, ["A"]);
    const second = changeInterests(client, service.rpc, ["A", "B"]);
    onlineManager.setOnline(true);
    await Promise.all([first, second]);
    expect(order).toEqual(["start A", "end A", "start A,B", "end A,B"]);
  });
});

describe("a waiting action across a restart", () => {
  it("is kept on the device, waits after the restart while offline, and is sent exactly once", async () => {
    const installation = device();
    const service = fakeService({ "settings.setInterests": () => null });
    const before = await start(service.rpc, installation.storage);
    started.push(before.client);
    before.client.setQueryData(service.rpc.settings.interests.key(), {
      all: ["Fantasy", "Poetry"],
      selected: ["Fantasy"],
    });
    onlineManager.setOnline(false);
    void changeInterests(before.client, service.rpc, ["Fantasy", "Poetry"]);
    await expect.poll(installation.savedActions).toBe(1);
    // The interface closes with the action still waiting.
    before.client.unmount();
    started.pop();

    const after = await start(service.rpc, installation.storage);
    started.push(after.client);
    expect(after.restored).toBe("restored");
    const [restored] = after.client.getMutationCache().getAll();
    expect(restored?.state).toMatchObject({
      isPaused: true,
      variables: { genres: ["Fantasy", "Poetry"] },
    });
    // What the change showed at once is back too.
    expect(after.client.getQueryData(service.rpc.settings.interests.key())).toMatchObject({
      selected: ["Fantasy", "Poetry"],
    });
    await new Promise((resolve) => setTimeout(resolve, 20));
    expect(service.callsOf("settings.setInterests")).toEqual([]);

    onlineManager.setOnline(true);
    await expect.poll(() => restored?.state.status).toBe("success");
    await after.client.resumePausedMutations();
    onlineManager.setOnline(false);
    onlineManager.setOnline(true);
    await new Promise((resolve) => setTimeout(resolve, 20));
    expect(service.callsOf("settings.setInterests")).toEqual([{ genres: ["Fantasy", "Poetry"] }]);
    // Sent, it is no longer kept.
    await expect.poll(installation.savedActions).toBe(0);
  });

  it("is sent at once when the interface starts online, and runs its own steps after", async () => {
    const installation = device();
    const service = fakeService({ "profile.setUsername": () => null });
    const before = await start(service.rpc, installation.storage);
    started.push(before.client);
    onlineManager.setOnline(false);
    const observer = new MutationObserver(
      before.client,
      actionOptions(setUsernameAction, { client: before.client, rpc: service.rpc }),
    );
    void observer.mutate({ username: "ada" }).catch(() => undefined);
    await expect.poll(installation.savedActions).toBe(1);
    before.client.unmount();
    started.pop();

    onlineManager.setOnline(true);
    const after = await start(service.rpc, installation.storage);
    started.push(after.client);
    await expect.poll(() => service.callsOf("profile.setUsername")).toEqual([{ username: "ada" }]);
    await expect
      .poll(() => after.client.getMutationCache().getAll()[0]?.state.status)
      .toBe("success");
  });

  it("a restored action that fails shows its notice with the text of its error code", async () => {
    const installation = device();
    const service = fakeService({
      "settings.setInterests": () => {
        throw new ServiceFailure(503, "Interests are read-only right now", "SERVICE_UNAVAILABLE");
      },
    });
    const before = await start(service.rpc, installation.storage);
    started.push(before.client);
    onlineManager.setOnline(false);
    void changeInterests(before.client, service.rpc, ["Poetry"]);
    await expect.poll(installation.savedActions).toBe(1);
    before.client.unmount();
    started.pop();

    const shown = vi.spyOn(toast, "error");
    onlineManager.setOnline(true);
    const after = await start(service.rpc, installation.storage);
    started.push(after.client);
    await expect.poll(() => shown.mock.calls.length).toBe(1);
    expect(shown).toHaveBeenCalledWith("Couldn't save that", {
      description: "Vantoro is unavailable right now. Try again in a moment.",
    });
    shown.mockRestore();
  });
});

describe("failure texts", () => {
  afterEach(async () => {
    await i18n.changeLanguage("en");
  });

  it.each([
    {
      case: "a refusal: the code's text, never the service's own wording",
      fetch: async () =>
        new Response(
          JSON.stringify({
            json: { defined: false, code: "FORBIDDEN", status: 403, message: "nope" },
          }),
          { status: 403, headers: { "content-type": "application/json" } },
        ),
      text: "You don't have permission to do that.",
    },
    {
      case: "no answer: the connection text, never the engine's",
      fetch: async () => {
        throw new TypeError("Load failed");
      },
      text: "Couldn't reach Vantoro. Check your connection and try again.",
    },
    {
      case: "an answer that cannot be read",
      fetch: async () =>
        new Response("<html>", { status: 200, headers: { "content-type": "application/json" } }),
      text: "Something went wrong on our side. Try again in a moment.",
    },
  ])("$case", async ({ fetch, text }) => {
    const rpc = createRpcClient({ baseUrl: "http://127.0.0.1:18787", getToken: () => null, fetch });
    const client = createQueryClient();
    const shown = vi.spyOn(toast, "error");
    await changeInterests(client, rpc, ["Poetry"]);
    expect(shown).toHaveBeenCalledWith("Couldn't save that", { description: text });
    shown.mockRestore();
  });

  it("are worded in the interface language", async () => {
    const service = fakeService({
      "settings.setInterests": () => {
        throw new ServiceFailure(409, "stale", "CONFLICT");
      },
    });
    await i18n.changeLanguage("sw");
    i18n.addResourceBundle(
      "sw",
      "web",
      (await import("../../../locales/sw/web.json")).default,
      true,
      true,
    );
    const shown = vi.spyOn(toast, "error");
    await changeInterests(createQueryClient(), service.rpc, ["Poetry"]);
    expect(shown).toHaveBeenCalledWith(expect.any(String), {
      description: "Hilo limebadilika wakati huo huo. Onyesha upya kisha ujaribu tena.",
    });
    shown.mockRestore();
  });
});
