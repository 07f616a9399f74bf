import { describe, expect, it, vi } from "vitest";
import { createTokenStore, SIGN_OUT_MARK_KEY, TOKEN_KEY, type TokenStorage } from "./token-store";

/** A store over a map; `get` can be held back to see what happens while it runs. */
function fakeStorage(desktop: boolean, initial: Record<string, unknown> = {}) {
  const values = new Map(Object.entries(initial));
  let hold: Promise<void> | null = null;
  const storage = {
    values,
    holdReads(gate: Promise<void>) {
      hold = gate;
    },
    isDesktop: () => desktop,
    get: vi.fn(async (key: string) => {
      if (hold) await hold;
      return values.get(key);
    }),
    set: vi.fn(async (key: string, value: unknown) => {
      values.set(key, value);
    }),
    delete: vi.fn(async (key: string) => {
      values.delete(key);
    }),
  } satisfies TokenStorage & Record<string, unknown>;
  return storage;
}

/** How often the token itself was read from the store. */
const tokenReads = (storage: ReturnType<typeof fakeStorage>) =>
  storage.get.mock.calls.filter(([key]) => key === TOKEN_KEY).length;

describe("token outside the shell", () => {
  it("reads as absent, is never written and touches no storage", async () => {
    const storage = fakeStorage(false, { [TOKEN_KEY]: "left-over" });
    const tokens = createTokenStore(storage);
    expect(await tokens.read()).toBeNull();
    await tokens.save("t1");
    expect(await tokens.read()).toBeNull();
    await tokens.clear();
    expect(storage.get).not.toHaveBeenCalled();
    expect(storage.set).not.toHaveBeenCalled();
    expect(storage.delete).not.toHaveBeenCalled();
  });
});

describe("token inside the shell", () => {
  it("loads the store key on the first read only; later reads use memory", async () => {
    const storage = fakeStorage(true, { [TOKEN_KEY]: "stored" });
    const tokens = createTokenStore(storage);
    expect(await Promise.all([tokens.read(), tokens.read()])).toEqual(["stored", "stored"]);
    storage.values.set(TOKEN_KEY, "changed behind our back");
    expect(await tokens.read()).toBe("stored");
    expect(tokenReads(storage)).toBe(1);
  });

  it.each([
    ["no value", undefined],
    ["null", null],
    ["an empty text", ""],
    ["a number", 42],
    ["a record", { token: "x" }],
  ])("takes %s in the store as no token", async (_, value) => {
    const tokens = createTokenStore(fakeStorage(true, { [TOKEN_KEY]: value }));
    expect(await tokens.read()).toBeNull();
  });

  it("saves to memory first, then under the store key", async () => {
    const storage = fakeStorage(true);
    const tokens = createTokenStore(storage);
    await tokens.save("t1");
    expect(storage.set).toHaveBeenCalledWith(TOKEN_KEY, "t1");
    expect(await tokens.read()).toBe("t1");
    expect(storage.get).not.toHaveBeenCalled();
  });

  it("keeps a saved token in memory when the store write fails, and reports the failure", async () => {
    const storage = fakeStorage(true);
    storage.set.mockRejectedValueOnce(new Error("no credential storage"));
    const tokens = createTokenStore(storage);
    await expect(tokens.save("t1")).rejects.toThrow("no credential storage");
    expect(await tokens.read()).toBe("t1");
  });

  it("clears memory and deletes the store key", async () => {
    const storage = fakeStorage(true, { [TOKEN_KEY]: "stored" });
    const tokens = createTokenStore(storage);
    expect(await tokens.read()).toBe("stored");
    await tokens.clear();
    expect([...storage.values.keys()]).toEqual([]);
    expect(await tokens.read()).toBeNull();
    expect(tokenReads(storage)).toBe(1);
  });

  it.each([
    ["a save", (t: ReturnType<typeof createTokenStore>) => t.save("new"), "new"],
    ["a clear", (t: ReturnType<typeof createTokenStore>) => t.clear(), null],
  ])("lets %s made during the first read win over the stored value", async (_, act, expected) => {
    const storage = fakeStorage(true, { [TOKEN_KEY]: "old" });
    let release = () => undefined as unknown;
    storage.holdReads(new Promise<void>((resolve) => (release = resolve)));
    const tokens = createTokenStore(storage);
    const first = tokens.read();
    await act(tokens);
    release();
    expect(await first).toBe(expected);
    expect(await tokens.read()).toBe(expected);
  });

  it("answers no token when the store cannot be read, and asks again next time", async () => {
    const storage = fakeStorage(true, { [TOKEN_KEY]: "stored" });
    storage.get.mockRejectedValueOnce(new Error("timed out"));
    const tokens = createTokenStore(storage);
    expect(await tokens.read()).toBeNull();
    expect(await tokens.read()).toBe("stored");
  });
});

describe("a sign-out whose token delete fails", () => {
  /** A device whose credential storage refuses the token delete during sign-out. */
  async function failedSignOut() {
    const storage = fakeStorage(true, { [TOKEN_KEY]: "old" });
    storage.delete.mockImplementation(async (key: string) => {
      if (key === TOKEN_KEY) throw new Error("no credential storage");
      storage.values.delete(key);
    });
    const tokens = createTokenStore(storage);
    expect(await tokens.read()).toBe("old");
    await expect(tokens.clear()).rejects.toThrow("no credential storage");
    expect(await tokens.read()).toBeNull();
    expect(Object.fromEntries(storage.values)).toEqual({
      [TOKEN_KEY]: "old",
      [SIGN_OUT_MARK_KEY]: true,
    });
    return storage;
  }

  /** The same device at the next start: a new token store over the same values. */
  function nextStart(storage: ReturnType<typeof fakeStorage>, deleteWorks: boolean) {
    const next = fakeStorage(true, Object.fromEntries(storage.values));
    if (!deleteWorks) next.delete.mockRejectedValue(new Error("no credential storage"));
    return { storage: next, tokens: createTokenStore(next) };
  }

  it("the next start does not use the token, deletes it again and drops the mark", async () => {
    const { storage, tokens } = nextStart(await failedSignOut(), true);
    expect(await tokens.read()).toBeNull();
    expect([...storage.values.keys()]).toEqual([]);
    expect(tokenReads(storage)).toBe(0);
  });

  it("a start whose delete fails again still finds no token, and the one after tries again", async () => {
    const first = nextStart(await failedSignOut(), false);
    expect(await first.tokens.read()).toBeNull();
    expect(first.storage.values.get(SIGN_OUT_MARK_KEY)).toBe(true);
    const second = nextStart(first.storage, true);
    expect(await second.tokens.read()).toBeNull();
    expect([...second.storage.values.keys()]).toEqual([]);
  });

  it("a new sign-in that the store takes removes the mark, so the next start uses the new token", async () => {
    const storage = await failedSignOut();
    const tokens = createTokenStore(storage);
    await tokens.save("new");
    expect(Object.fromEntries(storage.values)).toEqual({ [TOKEN_KEY]: "new" });
    expect(await nextStart(storage, true).tokens.read()).toBe("new");
  });

  it("a new sign-in that the store refuses keeps the mark: the old token is not used next time", async () => {
    const storage = await failedSignOut();
    storage.set.mockRejectedValueOnce(new Error("no credential storage"));
    const tokens = createTokenStore(storage);
    await expect(tokens.save("new")).rejects.toThrow("no credential storage");
    expect(await tokens.read()).toBe("new");
    expect(await nextStart(storage, true).tokens.read()).toBeNull();
  });

  it("a mark that cannot be written does not keep the token delete from running", async () => {
    const storage = fakeStorage(true, { [TOKEN_KEY]: "old" });
    storage.set.mockRejectedValueOnce(new Error("store file unwritable"));
    await createTokenStore(storage).clear();
    expect([...storage.values.keys()]).toEqual([]);
  });
});
