// The session token. Inside the desktop shell it is kept durably under `auth.bearerToken` (the
// shell puts that one key into the system's protected credential storage) and in memory; the
// memory copy is authoritative for the running page once it is known. Outside the shell no token
// is kept at all: the service's cookies carry the session and the token reads as absent.

/** The durable key of the session token. */
export const TOKEN_KEY = "auth.bearerToken";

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
   * Keeps `token`: in memory at once, then (inside the shell) under the store key. Rejects when
   * the store write fails; the memory copy is kept either way.
   */
  save(token: string): Promise<void>;
  /** Forgets the token: memory becomes absent, then (inside the shell) the store key is deleted. */
  clear(): Promise<void>;
}

/** Memory: not read yet, present (a string) or absent (null). */
type Memory = { state: "unread" } | { state: "known"; token: string | null };

export function createTokenStore(storage: TokenStorage): TokenStore {
  let memory: Memory = { state: "unread" };
  // The first read in flight; concurrent first reads share it.
  let loading: Promise<string | null> | null = null;

  function load(): Promise<string | null> {
    if (loading) return loading;
    const attempt = storage.get(TOKEN_KEY).then(
      (value) => {
        const token = typeof value === "string" && value !== "" ? value : null;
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
    },
    async clear() {
      memory = { state: "known", token: null };
      if (!storage.isDesktop()) return;
      await storage.delete(TOKEN_KEY);
    },
  };
}
