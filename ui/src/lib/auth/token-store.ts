// The session token. Inside the desktop shell it is kept durably under `auth.bearerToken` (the
// shell puts that one key into the system's protected credential storage) and in memory; the
// memory copy is authoritative for the running page once it is known. Outside the shell no token
// is kept at all: the service's cookies carry the session and the token reads as absent.
//
// Clearing the token can fail half-way: the credential storage may not answer while the token is
// deleted. So clearing first writes a sign-out mark into the store (a plain flag, never the
// token), and only a confirmed delete removes it. While the mark is there, a token found in the
// store is never used: the first read of the next start deletes it again and reads as absent.
// Saving a new token removes the mark once the store has taken the new token.

/** The durable key of the session token. */
export const TOKEN_KEY = "auth.bearerToken";
/** The durable flag of a sign-out whose token delete has not been confirmed yet. */
export const SIGN_OUT_MARK_KEY = "auth.signOutPending";

export interface TokenStorage {
  /** Desktop mode: whether the page runs inside the shell. */
  isDesktop(): boolean;
  get(key: string): Promise<unknown>;
  set(key: string, value: unknown): Promise<void>;
  delete(key: string): Promise<void>;
}

export interface TokenStore {
  /** The token, or null when there is none. The first read inside the shell loads the store. */
  read(): Promise<string | null>;
  /**
   * Keeps `token`: in memory at once, then (inside the shell) under the store key, and then
   * removes a sign-out mark. Rejects when the store write fails; the memory copy is kept either
   * way, and the mark stays, so the token the store still holds is not used at the next start.
   */
  save(token: string): Promise<void>;
  /**
   * Forgets the token: memory becomes absent, then (inside the shell) the sign-out mark is set,
   * the store key deleted and, once that worked, the mark removed. Rejects when the delete fails.
   */
  clear(): Promise<void>;
}

/** Memory: not read yet, present (a string) or absent (null). */
type Memory = { state: "unread" } | { state: "known"; token: string | null };

export function createTokenStore(storage: TokenStorage): TokenStore {
  let memory: Memory = { state: "unread" };
  // The first read in flight; concurrent first reads share it.
  let loading: Promise<string | null> | null = null;

  /** The store's token, unless a sign-out was begun: then it is deleted again and reads absent. */
  async function fromStore(): Promise<string | null> {
    if ((await storage.get(SIGN_OUT_MARK_KEY)) === true) {
      try {
        await storage.delete(TOKEN_KEY);
        await storage.delete(SIGN_OUT_MARK_KEY);
      } catch {
        // Still not deleted: the mark stays and the next start tries again.
      }
      return null;
    }
    const value = await storage.get(TOKEN_KEY);
    return typeof value === "string" && value !== "" ? value : null;
  }

  function load(): Promise<string | null> {
    if (loading) return loading;
    const attempt = fromStore().then(
      (token) => {
        // A save or clear that happened meanwhile is newer than what the store held.
        if (memory.state === "unread") memory = { state: "known", token };
        return memory.state === "known" ? memory.token : token;
      },
      () => {
        // The store could not be read (for instance no credential storage answered). This read
        // finds no token; the next one asks again.
        return memory.state === "known" ? memory.token : null;
      },
    );
    loading = attempt;
    void attempt.finally(() => {
      if (loading === attempt) loading = null;
    });
    return attempt;
  }

  return {
    async read() {
      if (!storage.isDesktop()) return null;
      if (memory.state === "known") return memory.token;
      return load();
    },
    async save(token) {
      if (!storage.isDesktop()) return;
      memory = { state: "known", token };
      await storage.set(TOKEN_KEY, token);
      // The store holds the new token now; an unremoved mark only costs a sign-in.
      await storage.delete(SIGN_OUT_MARK_KEY).catch(() => undefined);
    },
    async clear() {
      memory = { state: "known", token: null };
      if (!storage.isDesktop()) return;
      // Without the mark a failed delete would leave a token that the next start trusts; a
      // failed mark write still lets the delete try.
      const marked = await storage.set(SIGN_OUT_MARK_KEY, true).then(
        () => true,
        () => false,
      );
      await storage.delete(TOKEN_KEY);
      if (marked) await storage.delete(SIGN_OUT_MARK_KEY).catch(() => undefined);
    },
  };
}
