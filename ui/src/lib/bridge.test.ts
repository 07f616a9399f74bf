import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { type FakeBridge, installFakeBridge } from "../../tests/fake-bridge";

// Each test loads the module afresh: the shared store handle lives for a page.
async function loadBridge() {
  vi.resetModules();
  return import("./bridge");
}

let fake: FakeBridge | null = null;
afterEach(() => {
  vi.restoreAllMocks();
  fake?.uninstall();
  fake = null;
  window.localStorage.clear();
});

describe("desktop mode", () => {
  it("is off in a plain browser and on when the shell's bridge is present", async () => {
    const { isDesktop } = await import("./desktop");
    const { platformName } = await import("./platform");
    expect(isDesktop()).toBe(false);
    expect(platformName()).toBeNull();
    fake = installFakeBridge({}, { platform: "windows" });
    expect(isDesktop()).toBe(true);
    expect(platformName()).toBe("windows");
  });
});

describe("store outside the shell", () => {
  it("round-trips JSON values through local storage under the same key", async () => {
    const { storeGet, storeSet, storeDelete } = await loadBridge();
    await storeSet("session.snapshot", { user: { id: "u1" }, savedAt: 5 });
    await storeSet("onboarding.complete", true);
    expect(window.localStorage.getItem("onboarding.complete")).toBe("true");
    expect(await storeGet("session.snapshot")).toStrictEqual({ user: { id: "u1" }, savedAt: 5 });
    await storeDelete("session.snapshot");
    expect(await storeGet("session.snapshot")).toBeNull();
  });

  it.each([
    ["an absent key", null],
    ["a value that does not parse", "{not json"],
    ["a bare word", "dark"],
  ])("reads %s as null", async (_, raw) => {
    const { storeGet } = await loadBridge();
    if (raw !== null) window.localStorage.setItem("k", raw);
    expect(await storeGet("k")).toBeNull();
  });

  it("passes storage failures on to the caller", async () => {
    const { storeSet } = await loadBridge();
    const full = {
      setItem: () => {
        throw new Error("quota exceeded");
      },
    } as unknown as Storage;
    vi.spyOn(window, "localStorage", "get").mockReturnValue(full);
    await expect(storeSet("query.cache", "x")).rejects.toThrow("quota exceeded");
  });
});

describe("store in the shell", () => {
  beforeEach(() => {
    const values = new Map<string, unknown>([["app_language", "ar"]]);
    fake = installFakeBridge({
      "store.load": () => null,
      "store.get": (args) => values.get(String(args?.key)) ?? null,
      "store.set": (args) => {
        values.set(String(args?.key), args?.value);
        return null;
      },
      "store.delete": (args) => values.delete(String(args?.key)),
    });
  });

  it("opens the store once for all callers, then reads, writes and deletes by key", async () => {
    const { storeGet, storeSet, storeDelete } = await loadBridge();
    const [language, missing] = await Promise.all([storeGet("app_language"), storeGet("nope")]);
    expect(language).toBe("ar");
    expect(missing).toBeNull();
    await storeSet("audiobook_speed", 1.5);
    expect(await storeGet("audiobook_speed")).toBe(1.5);
    await storeDelete("audiobook_speed");
    expect(fake?.ops().filter((op) => op === "store.load")).toHaveLength(1);
    expect(fake?.calls.slice(-1)).toStrictEqual([
      { op: "store.delete", args: { key: "audiobook_speed" } },
    ]);
    expect(window.localStorage.length).toBe(0);
  });

  it("passes a failed open on and tries again at the next use", async () => {
    let attempts = 0;
    fake?.handle("store.load", () => {
      attempts += 1;
      if (attempts === 1) throw new Error("cannot read vantoro.json");
      return null;
    });
    const { storeGet } = await loadBridge();
    await expect(storeGet("app_language")).rejects.toThrow("cannot read vantoro.json");
    expect(await storeGet("app_language")).toBe("ar");
    expect(attempts).toBe(2);
  });

  it("passes a refused operation's error text on", async () => {
    fake?.handle("store.set", () => {
      throw new Error("no Secret Service available");
    });
    const { storeSet } = await loadBridge();
    await expect(storeSet("auth.bearerToken", "t")).rejects.toThrow("no Secret Service available");
  });
});

describe("native commands", () => {
  it("probes reachability with the URL and time limit", async () => {
    fake = installFakeBridge({ probe_reachable: () => true });
    const { probeReachable } = await loadBridge();
    expect(await probeReachable("https://api.example.test", 3000)).toBe(true);
    expect(fake.calls).toStrictEqual([
      { op: "probe_reachable", args: { url: "https://api.example.test", timeoutMs: 3000 } },
    ]);
    fake.handle("probe_reachable", () => "yes");
    await expect(probeReachable("https://api.example.test", 3000)).rejects.toThrow();
  });

  it("starts the sign-in listener and hands callback queries to the caller", async () => {
    fake = installFakeBridge({ start_sign_in_listener: () => 40123 });
    const { startSignInListener } = await loadBridge();
    const received: string[] = [];
    expect(await startSignInListener((query) => received.push(query))).toBe(40123);
    const channel = fake.calls[0]?.args?.onCallback as { __channel__: number };
    fake.deliver(channel, "code=abc&state=xyz");
    expect(received).toStrictEqual(["code=abc&state=xyz"]);
  });

  it("rejects every call outside the shell instead of throwing synchronously", async () => {
    const { invoke, listen, probeReachable } = await loadBridge();
    await expect(invoke("window.minimize")).rejects.toThrow("not available");
    await expect(listen("window:resized", () => {})).rejects.toThrow("not available");
    await expect(probeReachable("https://x.test", 1)).rejects.toThrow("not available");
  });
});

describe("open external link", () => {
  it("asks the shell's opener in desktop mode and never opens a page of its own", async () => {
    fake = installFakeBridge({ "opener.open_url": () => null });
    const open = vi.spyOn(window, "open").mockReturnValue(null);
    const { openExternal } = await import("./open-external");
    await openExternal("mailto:help@example.test");
    expect(fake.calls).toStrictEqual([
      { op: "opener.open_url", args: { url: "mailto:help@example.test" } },
    ]);
    expect(open).not.toHaveBeenCalled();
  });

  it("passes the opener's refusal on", async () => {
    fake = installFakeBridge({
      "opener.open_url": () => {
        throw new Error('"file" URLs are not allowed');
      },
    });
    const { openExternal } = await import("./open-external");
    await expect(openExternal("file:///etc/passwd")).rejects.toThrow("not allowed");
  });

  it("opens a new tab without access to this page in a browser", async () => {
    const open = vi.spyOn(window, "open").mockReturnValue(null);
    const { openExternal } = await import("./open-external");
    await openExternal("https://example.test/legal/terms");
    expect(open).toHaveBeenCalledWith(
      "https://example.test/legal/terms",
      "_blank",
      expect.stringContaining("noopener"),
    );
  });
});
