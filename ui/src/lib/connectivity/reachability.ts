// Whether the service can be reached right now. One state per interface: inside the desktop
// shell a check is a real TCP probe of SERVER_URL's host by the native side; in a browser it
// is the platform's online flag. Checks are shared and reused for a while, so views that
// subscribe or ask repeatedly do not cause new probes. While offline with subscribers, the
// state checks again by itself on a growing interval and when the window gets focus, so the
// client comes back online without anyone acting.

/** Time allowed for each connection attempt of a probe. */
export const PROBE_TIMEOUT_MS = 2500;
/** A completed check younger than this is reused. */
export const CHECK_FRESHNESS_MS = 15_000;
/** While offline, the first re-check comes this long after the check that found it offline. */
export const RECHECK_FIRST_MS = 2_000;
/** Each later re-check waits twice as long as the one before, up to this. */
export const RECHECK_MAX_MS = 15_000;

/** The wait before the n-th re-check while offline, counted from 0: 2 s, 4 s, 8 s, then 15 s. */
export function recheckDelay(attempt: number): number {
  return Math.min(RECHECK_FIRST_MS * 2 ** attempt, RECHECK_MAX_MS);
}

/** Told the new offline flag whenever reachability changes. */
export type OfflineListener = (offline: boolean) => void;

/** Where the platform's `online`, `offline`, `focus` and `visibilitychange` events arrive (the window). */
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
  /** Whether the page is visible (a `visibilitychange` to hidden is no reason to check). */
  visible?(): boolean;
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
   * While offline and subscribed, checks again on the `recheckDelay` schedule and whenever the
   * window gets focus or becomes visible. Returns the unsubscribe.
   */
  subscribe(listener: OfflineListener): () => void;
  /**
   * Tells `listener` of every change, without starting checks or counting as a subscriber.
   * Returns the unsubscribe.
   */
  watch(listener: OfflineListener): () => void;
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
  const watchers = new Set<OfflineListener>();
  let recheckTimer: ReturnType<typeof setTimeout> | null = null;
  let recheckAttempt = 0;

  function stopRechecks(): void {
    if (recheckTimer !== null) clearTimeout(recheckTimer);
    recheckTimer = null;
  }

  /** While offline and subscribed, the next re-check on the growing schedule. */
  function scheduleRecheck(): void {
    if (reachable || subscribers.size === 0 || recheckTimer !== null) return;
    recheckTimer = setTimeout(() => {
      recheckTimer = null;
      recheckAttempt += 1;
      void checkIfStale(true).finally(scheduleRecheck);
    }, recheckDelay(recheckAttempt));
  }

  function setReachable(value: boolean): void {
    if (value === reachable) return;
    reachable = value;
    if (value) {
      stopRechecks();
      recheckAttempt = 0;
    } else {
      scheduleRecheck();
    }
    // Copies: a listener may unsubscribe while being told.
    for (const listener of Array.from(subscribers)) listener(!value);
    for (const listener of Array.from(watchers)) listener(!value);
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
  const onFocus = () => {
    if (!reachable) void checkIfStale(true);
  };
  const onVisibilityChange = () => {
    if (deps.visible?.() !== false) onFocus();
  };
  const platformEvents: Array<[string, () => void]> = [
    ["online", onOnline],
    ["offline", onOffline],
    ["focus", onFocus],
    ["visibilitychange", onVisibilityChange],
  ];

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
        for (const [type, handler] of platformEvents) deps.events?.addEventListener(type, handler);
      }
      void checkIfStale();
      scheduleRecheck();
      return () => {
        if (!subscribers.delete(wrapped)) return;
        if (subscribers.size === 0) {
          for (const [type, handler] of platformEvents) {
            deps.events?.removeEventListener(type, handler);
          }
          stopRechecks();
        }
      };
    },
    watch(listener) {
      const wrapped: OfflineListener = (offline) => listener(offline);
      watchers.add(wrapped);
      return () => {
        watchers.delete(wrapped);
      };
    },
    checkNow: () => checkIfStale(true),
    checkIfStale,
  };
}
