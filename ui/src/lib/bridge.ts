// The one module that talks to the native shell. Everything the interface asks of the native
// side (commands, window operations, the key-value store, the external opener, OS information)
// goes through the bridge object the shell defines before any page script runs.

/** A message channel handle; passed as an argument so native code can deliver messages to it. */
export interface ChannelHandle {
  readonly __channel__: number;
}

export interface NativeBridge {
  invoke(op: string, args?: Record<string, unknown>): Promise<unknown>;
  channel(onMessage: (message: unknown) => void): ChannelHandle;
  listen(event: string, handler: (payload: unknown) => void): Promise<Unlisten>;
}

/** Ends a subscription; the shell's version answers once the native side has dropped it. */
export type Unlisten = () => void | Promise<void>;

export interface OsInfo {
  readonly platform: string;
  readonly family?: string;
  readonly type?: string;
  readonly version?: string;
  readonly arch?: string;
  readonly eol?: string;
  readonly exeExtension?: string;
  readonly locale?: string | null;
}

declare global {
  interface Window {
    __VANTORO_BRIDGE__?: NativeBridge;
    __VANTORO_OS__?: OsInfo;
  }
}

/** True when the page runs inside the desktop shell. */
export function bridgePresent(): boolean {
  return typeof window !== "undefined" && window.__VANTORO_BRIDGE__ != null;
}

function nativeBridge(): NativeBridge {
  const bridge = typeof window !== "undefined" ? window.__VANTORO_BRIDGE__ : undefined;
  if (!bridge) throw new Error("The desktop shell is not available");
  return bridge;
}

/** Calls a native operation by name with named arguments. */
export function invoke<T = unknown>(op: string, args?: Record<string, unknown>): Promise<T> {
  try {
    return nativeBridge().invoke(op, args) as Promise<T>;
  } catch (error) {
    return Promise.reject(error);
  }
}

/** Creates a message channel whose messages arrive on the page's event loop. */
export function channel(onMessage: (message: unknown) => void): ChannelHandle {
  return nativeBridge().channel(onMessage);
}

/** Subscribes to a native event; resolves with the function that unsubscribes. */
export function listen(event: string, handler: (payload: unknown) => void): Promise<Unlisten> {
  try {
    return nativeBridge().listen(event, handler);
  } catch (error) {
    return Promise.reject(error);
  }
}

/** OS information provided by the shell, or null outside the desktop shell. */
export function osInfo(): OsInfo | null {
  return (typeof window !== "undefined" && window.__VANTORO_OS__) || null;
}

// ── Native commands ─────────────────────────────────────────────────────────────────────────

/** Asks the shell whether the host and port of `url` accept a TCP connection within the time. */
export async function probeReachable(url: string, timeoutMs: number): Promise<boolean> {
  const result = await invoke("probe_reachable", { url, timeoutMs });
  if (typeof result !== "boolean") throw new Error("probe_reachable answered with a non-boolean");
  return result;
}

/**
 * Starts the one-shot loopback sign-in listener. Resolves with its port; `onCallback` receives
 * the query string of the callback request.
 */
export async function startSignInListener(onCallback: (query: string) => void): Promise<number> {
  const onMessage = channel((message) => {
    if (typeof message === "string") onCallback(message);
  });
  const port = await invoke("start_sign_in_listener", { onCallback: onMessage });
  if (typeof port !== "number" || !Number.isInteger(port) || port <= 0 || port > 65535) {
    throw new Error("start_sign_in_listener answered without a port");
  }
  return port;
}

// ── Main window ─────────────────────────────────────────────────────────────────────────────

export const appWindow = {
  async isMaximized(): Promise<boolean> {
    return (await invoke("window.is_maximized")) === true;
  },
  async minimize(): Promise<void> {
    await invoke("window.minimize");
  },
  async toggleMaximize(): Promise<void> {
    await invoke("window.toggle_maximize");
  },
  async close(): Promise<void> {
    await invoke("window.close");
  },
  async startDragging(): Promise<void> {
    await invoke("window.start_dragging");
  },
  /** Calls `handler` after every resize of the window; resolves with the unsubscribe function. */
  onResized(handler: () => void): Promise<Unlisten> {
    return listen("window:resized", () => handler());
  },
};

// ── External opener ─────────────────────────────────────────────────────────────────────────

/** Opens an http, https, mailto or tel address with the system's default handler. */
export async function openUrl(url: string): Promise<void> {
  await invoke("opener.open_url", { url });
}

// ── Key-value store ─────────────────────────────────────────────────────────────────────────
// In desktop mode the shell's store file is opened once per page, on first use, and every
// caller shares that handle (the shell saves it 200 ms after the last change). Outside the
// shell the same operations use local storage under the same keys, JSON-encoded.

let nativeStoreReady: Promise<void> | null = null;

function openNativeStore(): Promise<void> {
  if (!nativeStoreReady) {
    const opening = invoke("store.load").then(() => undefined);
    nativeStoreReady = opening;
    // A failed open is passed on to its callers; the next use tries again.
    opening.catch(() => {
      if (nativeStoreReady === opening) nativeStoreReady = null;
    });
  }
  return nativeStoreReady;
}

/** Reads a stored value; an absent key (or, outside the shell, an unparsable value) is null. */
export async function storeGet<T = unknown>(key: string): Promise<T | null> {
  if (bridgePresent()) {
    await openNativeStore();
    const value = await invoke("store.get", { key });
    return value === undefined ? null : (value as T | null);
  }
  const text = window.localStorage.getItem(key);
  if (text === null) return null;
  try {
    return JSON.parse(text) as T;
  } catch {
    return null;
  }
}

/** Stores any JSON value under `key`. */
export async function storeSet(key: string, value: unknown): Promise<void> {
  if (bridgePresent()) {
    await openNativeStore();
    await invoke("store.set", { key, value });
    return;
  }
  window.localStorage.setItem(key, JSON.stringify(value));
}

/** Removes `key`. */
export async function storeDelete(key: string): Promise<void> {
  if (bridgePresent()) {
    await openNativeStore();
    await invoke("store.delete", { key });
    return;
  }
  window.localStorage.removeItem(key);
}
