// The live session state: the session as the authentication client keeps it for the screens
// (the navigation shell's name and picture, the writer flag, the e-mail). It is separate from the
// cached session query and is read through a subscription.

import { useSyncExternalStore } from "react";
import type { AuthError, AuthResult, SessionRecord } from "./types";
import { asSessionRecord } from "./types";

export interface LiveSessionState {
  /** The last session record, or null when nobody is signed in (or nothing has answered yet). */
  data: SessionRecord | null;
  /** The error record of the last failed request, or null. */
  error: AuthError | null;
  /** Whether a request is running (also true before the first answer). */
  isPending: boolean;
}

export interface LiveSessionSource {
  getSession(): Promise<AuthResult<SessionRecord | null>>;
  refreshSession(): Promise<AuthResult<SessionRecord | null>>;
}

export interface LiveSessionOptions {
  source: LiveSessionSource;
  now?: () => number;
  /** The platform's network flag. */
  online?: () => boolean;
  /** Whether the window is visible. */
  visible?: () => boolean;
  /** Where `online` events arrive (the window). */
  windowTarget?: EventTarget;
  /** Where `visibilitychange` events arrive (the document). */
  documentTarget?: EventTarget;
}

/** Visibility and network return refetch no sooner than this after the previous request. */
export const LIVE_SESSION_MIN_INTERVAL_MS = 5000;

export interface LiveSession {
  subscribe(listener: () => void): () => void;
  getSnapshot(): LiveSessionState;
  /** Fetches the session again now. */
  refetch(): Promise<void>;
}

export function createLiveSession(options: LiveSessionOptions): LiveSession {
  const now = options.now ?? Date.now;
  const online = options.online ?? (() => navigator.onLine);
  const visible = options.visible ?? (() => document.visibilityState === "visible");
  const windowTarget = options.windowTarget ?? window;
  const documentTarget = options.documentTarget ?? document;

  let state: LiveSessionState = { data: null, error: null, isPending: true };
  const listeners = new Set<() => void>();
  let everFetched = false;
  let lastRequestAt = Number.NEGATIVE_INFINITY;
  // Only the newest request's answer is taken.
  let generation = 0;
  let running = 0;

  function set(next: Partial<LiveSessionState>): void {
    state = { ...state, ...next };
    for (const listener of Array.from(listeners)) listener();
  }

  function take(result: AuthResult<SessionRecord | null>): void {
    if (result.error) {
      if (result.error.status === 401) set({ data: null, error: result.error });
      else set({ error: result.error });
      return;
    }
    set({ data: asSessionRecord(result.data), error: null });
  }

  async function fetchSession(): Promise<void> {
    everFetched = true;
    lastRequestAt = now();
    const mine = ++generation;
    running++;
    if (!state.isPending) set({ isPending: true });
    try {
      let result = await options.source.getSession();
      if (mine === generation && !result.error && asSessionRecord(result.data)?.needsRefresh) {
        result = await options.source.refreshSession();
      }
      if (mine === generation) take(result);
    } catch (error) {
      if (mine === generation) {
        set({
          error: {
            status: 0,
            statusText: "",
            message: error instanceof Error ? error.message : String(error),
          },
        });
      }
    } finally {
      running--;
      if (running === 0 && state.isPending) set({ isPending: false });
    }
  }

  function onReturn(): void {
    if (!online()) return;
    if (now() - lastRequestAt < LIVE_SESSION_MIN_INTERVAL_MS) return;
    void fetchSession();
  }
  function onVisibilityChange(): void {
    if (visible()) onReturn();
  }

  return {
    subscribe(listener) {
      listeners.add(listener);
      if (listeners.size === 1) {
        windowTarget.addEventListener("online", onReturn);
        documentTarget.addEventListener("visibilitychange", onVisibilityChange);
      }
      if (!everFetched) void fetchSession();
      return () => {
        if (!listeners.delete(listener)) return;
        if (listeners.size === 0) {
          windowTarget.removeEventListener("online", onReturn);
          documentTarget.removeEventListener("visibilitychange", onVisibilityChange);
        }
      };
    },
    getSnapshot: () => state,
    refetch: fetchSession,
  };
}

/** Reads a live session state in a view; the first reader starts its fetch. */
export function useLiveSession(live: LiveSession): LiveSessionState {
  return useSyncExternalStore(live.subscribe, live.getSnapshot);
}
