// Whether the service can be reached right now. One state per interface: inside the desktop
// shell a check is a real TCP probe of SERVER_URL's host by the native side; in a browser it
// is the platform's online flag. Checks are shared and reused for a while, so views that
// subscribe or ask repeatedly do not cause new probes.

/** Time allowed for each connection attempt of a probe. */
export const PROBE_TIMEOUT_MS = 2500;
/** A completed check younger than this is reused. */
export const CHECK_FRESHNESS_MS = 15_000;

/** Told the new offline flag whenever reachability changes. */
export type OfflineListener = (offline: boolean) => void;

/** Where the `online` and `offline` events of the platform arrive (the window). */
export type PlatformEvents = Pick<EventTarget, "addEventListener" | "removeEventListener">;

export interface ReachabilityDeps {
  /** Desktop mode: probe through the shell instead of trusting the platform flag. */
  desktop(): boolean;
  /** The shell's probe of the service; may fail when the command is refused. */
  probe(): Promise<boolean>;
  /** The platform's own online flag. */
  platformOnline(): boolean;
  now(): number;
  events: PlatformEvents | null;
}

export interface Reachability {
  /**
   * Whether the client is offline: at once when the platform says so, otherwise after a check
   * that is at most 15 s old.
   */
  isOffline(): Promise<boolean>;
  /** The offline flag for views: the negation of reachable; false before any check. */
  offline(): boolean;
  /**
   * Adds a subscriber (told only on change), starts a check when the last one is stale, and
   * follows the platform's `online` (forced check) and `offline` (offline at once) events.
   * Returns the unsubscribe.
   */
  subscribe(listener: OfflineListener): () => void;
  /** A check now, joining one that is already running. */
  checkNow(): Promise<void>;
  /** A check unless the last one is fresh; joins one that is already running. */
  checkIfStale(force?: boolean): Promise<void>;
}

export function createReachability(deps: ReachabilityDeps): Reachability {
  let reachable = true;
  let lastCheck = 0;
  let inFlight: Promise<void> | null = null;
  const subscribers = new Set<OfflineListener>();

  function setReachable(value: boolean): void {
    if (value === reachable) return;
    reachable = value;
    // A copy: a subscriber may unsubscribe while being told.
    for (const listener of Array.from(subscribers)) listener(!value);
  }

  async function runCheck(): Promise<void> {
    if (!deps.desktop()) {
      setReachable(deps.platformOnline());
      return;
    }
    let answer: boolean;
    try {
      answer = await deps.probe();
    } catch {
      // A refused or failing command leaves the state as it was.
      return;
    }
    setReachable(answer);
  }

  function checkIfStale(force = false): Promise<void> {
    if (!force && deps.now() - lastCheck < CHECK_FRESHNESS_MS) return Promise.resolve();
    if (inFlight) return inFlight;
    const check = runCheck().finally(() => {
      lastCheck = deps.now();
      if (inFlight === check) inFlight = null;
    });
    inFlight = check;
    return check;
  }

  const onOnline = () => {
    void checkIfStale(true);
  };
  const onOffline = () => {
    setReachable(false);
  };

  return {
    async isOffline() {
      if (!deps.platformOnline()) {
        setReachable(false);
        lastCheck = deps.now();
        return true;
      }
      await checkIfStale();
      return !reachable;
    },
    offline: () => !reachable,
    subscribe(listener) {
      const wrapped: OfflineListener = (offline) => listener(offline);
      subscribers.add(wrapped);
      if (subscribers.size === 1) {
        deps.events?.addEventListener("online", onOnline);
        deps.events?.addEventListener("offline", onOffline);
      }
      void checkIfStale();
      return () => {
        if (!subscribers.delete(wrapped)) return;
        if (subscribers.size === 0) {
          deps.events?.removeEventListener("online", onOnline);
          deps.events?.removeEventListener("offline", onOffline);
        }
      };
    },
    checkNow: () => checkIfStale(true),
    checkIfStale,
  };
}
