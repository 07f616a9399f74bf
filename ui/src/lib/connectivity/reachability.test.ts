import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installFakeBridge } from "../../../tests/fake-bridge";
import {
  CHECK_FRESHNESS_MS,
  createReachability,
  RECHECK_MAX_MS,
  type Reachability,
} from "./reachability";

interface Setup {
  reachability: Reachability;
  /** Probes started so far; settle them with `answer`. */
  probes: Array<{ resolve(value: boolean): void; reject(error: Error): void; at: number }>;
  events: EventTarget;
  setPlatformOnline(value: boolean): void;
  setVisible(value: boolean): void;
  told: boolean[];
}

function setup(desktop = true): Setup {
  const probes: Setup["probes"] = [];
  const events = new EventTarget();
  let online = true;
  let visible = true;
  const reachability = createReachability({
    desktop: () => desktop,
    probe: () =>
      new Promise<boolean>((resolve, reject) => {
        probes.push({ resolve, reject, at: Date.now() });
      }),
    platformOnline: () => online,
    now: () => Date.now(),
    events,
    visible: () => visible,
  });
  return {
    reachability,
    probes,
    events,
    setPlatformOnline: (value) => {
      online = value;
    },
    setVisible: (value) => {
      visible = value;
    },
    told: [],
  };
}

/** Lets settled promises run their callbacks. */
const settle = () => vi.advanceTimersByTimeAsync(0);

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(new Date("2025-03-01T10:00:00Z"));
});
afterEach(() => {
  vi.useRealTimers();
});

describe("reachability checks", () => {
  it("shares one probe among three subscribers within the freshness window", async () => {
    const s = setup();
    s.reachability.subscribe((offline) => s.told.push(offline));
    expect(s.probes).toHaveLength(1);
    s.probes[0]?.resolve(true);
    await settle();

    vi.advanceTimersByTime(5_000);
    s.reachability.subscribe(() => {});
    vi.advanceTimersByTime(9_000);
    s.reachability.subscribe(() => {});
    expect(s.probes).toHaveLength(1);
    // Nothing changed, so nobody was told.
    expect(s.told).toEqual([]);
    expect(s.reachability.offline()).toBe(false);
  });

  it("joins the running probe instead of starting a second one", async () => {
    const s = setup();
    const answers = [s.reachability.isOffline(), s.reachability.isOffline()];
    s.reachability.subscribe(() => {});
    void s.reachability.checkNow();
    expect(s.probes).toHaveLength(1);
    s.probes[0]?.resolve(false);
    expect(await Promise.all(answers)).toEqual([true, true]);
  });

  it("probes again once the last check is 15 seconds old", async () => {
    const s = setup();
    void s.reachability.isOffline();
    s.probes[0]?.resolve(true);
    await settle();
    vi.advanceTimersByTime(CHECK_FRESHNESS_MS - 1);
    void s.reachability.isOffline();
    expect(s.probes).toHaveLength(1);
    vi.advanceTimersByTime(1);
    void s.reachability.isOffline();
    expect(s.probes).toHaveLength(2);
  });

  it("measures freshness from when a check finished, not when it started", async () => {
    const s = setup();
    void s.reachability.isOffline();
    vi.advanceTimersByTime(2_500);
    s.probes[0]?.resolve(true);
    await settle();
    vi.advanceTimersByTime(CHECK_FRESHNESS_MS - 1);
    void s.reachability.isOffline();
    expect(s.probes).toHaveLength(1);
  });

  it.each([
    ["reachable", true],
    ["unreachable", false],
  ])("keeps the %s state when the probe command fails", async (_name, before) => {
    const s = setup();
    s.reachability.subscribe((offline) => s.told.push(offline));
    s.probes[0]?.resolve(before);
    await settle();
    const toldBefore = [...s.told];

    const check = s.reachability.checkNow();
    s.probes[1]?.reject(new Error('missing argument "timeoutMs" of probe_reachable'));
    await check;
    expect(s.reachability.offline()).toBe(!before);
    expect(s.told).toEqual(toldBefore);
    // The failed check still counts as a check: no new probe within the window.
    void s.reachability.isOffline();
    expect(s.probes).toHaveLength(2);
  });

  it("uses the platform flag outside the desktop shell and never probes", async () => {
    const s = setup(false);
    s.reachability.subscribe((offline) => s.told.push(offline));
    await settle();
    expect(s.reachability.offline()).toBe(false);
    s.setPlatformOnline(false);
    await s.reachability.checkNow();
    expect(s.reachability.offline()).toBe(true);
    s.setPlatformOnline(true);
    await s.reachability.checkNow();
    expect(s.told).toEqual([true, false]);
    expect(s.probes).toHaveLength(0);
  });
});

describe("platform events", () => {
  it("probes at once on online even when the last check is 2 seconds old", async () => {
    const s = setup();
    s.reachability.subscribe((offline) => s.told.push(offline));
    s.probes[0]?.resolve(false);
    await settle();
    vi.advanceTimersByTime(2_000);

    s.events.dispatchEvent(new Event("online"));
    expect(s.probes).toHaveLength(2);
    s.probes[1]?.resolve(true);
    await settle();
    expect(s.told).toEqual([true, false]);
  });

  it("goes offline at once on offline, without probing", async () => {
    const s = setup();
    s.reachability.subscribe((offline) => s.told.push(offline));
    s.probes[0]?.resolve(true);
    await settle();

    s.events.dispatchEvent(new Event("offline"));
    expect(s.reachability.offline()).toBe(true);
    expect(s.told).toEqual([true]);
    expect(s.probes).toHaveLength(1);
  });

  it("stops following the events when the last subscriber leaves", async () => {
    const s = setup();
    const first = s.reachability.subscribe(() => {});
    const second = s.reachability.subscribe(() => {});
    s.probes[0]?.resolve(true);
    await settle();
    first();
    s.events.dispatchEvent(new Event("offline"));
    expect(s.reachability.offline()).toBe(true);

    second();
    s.events.dispatchEvent(new Event("online"));
    expect(s.probes).toHaveLength(1);
  });
});

describe("is offline", () => {
  it("answers true without probing while the platform reports no network", async () => {
    const s = setup();
    s.reachability.subscribe((offline) => s.told.push(offline));
    s.probes[0]?.resolve(true);
    await settle();
    vi.advanceTimersByTime(CHECK_FRESHNESS_MS * 2);

    s.setPlatformOnline(false);
    expect(await s.reachability.isOffline()).toBe(true);
    expect(s.probes).toHaveLength(1);
    expect(s.told).toEqual([true]);
  });

  it("reads as not offline before any check has finished", () => {
    const s = setup();
    void s.reachability.isOffline();
    expect(s.reachability.offline()).toBe(false);
  });
});

describe("the interface's reachability", () => {
  it("probes SERVER_URL with a 2500 ms time-out through the shell", async () => {
    vi.useRealTimers();
    const bridge = installFakeBridge({ probe_reachable: () => false });
    try {
      const { isOffline } = await import("./index");
      expect(await isOffline()).toBe(true);
      expect(bridge.calls).toEqual([
        { op: "probe_reachable", args: { url: "http://127.0.0.1:18787", timeoutMs: 2500 } },
      ]);
    } finally {
      bridge.uninstall();
    }
  });
});

describe("coming back online by itself", () => {
  /** Subscribes, and lets the service answer `false` to every probe for `ms`. */
  async function offlineFor(s: Setup, ms: number) {
    const end = Date.now() + ms;
    let answered = 0;
    while (Date.now() < end) {
      for (; answered < s.probes.length; answered += 1) s.probes[answered]?.resolve(false);
      await vi.advanceTimersByTimeAsync(Math.min(500, end - Date.now()));
    }
    for (; answered < s.probes.length; answered += 1) s.probes[answered]?.resolve(false);
    await settle();
  }
  const gaps = (s: Setup) => s.probes.slice(1).map((p, i) => p.at - (s.probes[i]?.at ?? 0));

  it("checks again while offline after 2, 4 and 8 seconds, then every 15", async () => {
    const s = setup();
    s.reachability.subscribe((offline) => s.told.push(offline));
    await offlineFor(s, 60_000);
    // Each wait runs from when the previous check finished (here: at once).
    expect(gaps(s).slice(0, 6)).toEqual([2_000, 4_000, 8_000, 15_000, 15_000, 15_000]);
    expect(s.told).toEqual([true]);

    // The service answers: online, told once, and no more checks on the schedule.
    await vi.advanceTimersByTimeAsync(RECHECK_MAX_MS);
    s.probes.at(-1)?.resolve(true);
    await settle();
    expect(s.told).toEqual([true, false]);
    const count = s.probes.length;
    await vi.advanceTimersByTimeAsync(120_000);
    expect(s.probes).toHaveLength(count);
  });

  it("starts the schedule from two seconds again after being back online", async () => {
    const s = setup();
    s.reachability.subscribe(() => {});
    await offlineFor(s, 30_000);
    void s.reachability.checkNow();
    s.probes.at(-1)?.resolve(true);
    await settle();

    const before = s.probes.length;
    void s.reachability.checkNow();
    s.probes.at(-1)?.resolve(false);
    await settle();
    await vi.advanceTimersByTimeAsync(1_999);
    expect(s.probes).toHaveLength(before + 1);
    await vi.advanceTimersByTimeAsync(1);
    expect(s.probes).toHaveLength(before + 2);
  });

  it.each([
    ["the window getting focus checks", "focus", true, 1],
    ["the page becoming visible checks", "visibilitychange", true, 1],
    ["the page becoming hidden does not check", "visibilitychange", false, 0],
  ])("while offline, %s at once", async (_name, type, visible, extra) => {
    const s = setup();
    s.reachability.subscribe((offline) => s.told.push(offline));
    s.probes[0]?.resolve(false);
    await settle();
    vi.advanceTimersByTime(500); // the last check is fresh

    s.setVisible(visible);
    s.events.dispatchEvent(new Event(type));
    expect(s.probes).toHaveLength(1 + extra);
    s.probes[1]?.resolve(true);
    await settle();
    expect(s.reachability.offline()).toBe(extra === 0);
  });

  it("does not check on focus while reachable: the 15 second freshness holds", async () => {
    const s = setup();
    s.reachability.subscribe(() => {});
    s.probes[0]?.resolve(true);
    await settle();
    s.events.dispatchEvent(new Event("focus"));
    s.reachability.subscribe(() => {});
    await vi.advanceTimersByTimeAsync(CHECK_FRESHNESS_MS - 1);
    expect(s.probes).toHaveLength(1);
  });

  it("stops checking when the last subscriber leaves, and a watcher alone never checks", async () => {
    const s = setup();
    const watched: boolean[] = [];
    s.reachability.watch((offline) => watched.push(offline));
    await vi.advanceTimersByTimeAsync(60_000);
    expect(s.probes).toHaveLength(0);

    const leave = s.reachability.subscribe(() => {});
    s.probes[0]?.resolve(false);
    await settle();
    expect(watched).toEqual([true]);
    leave();
    await vi.advanceTimersByTimeAsync(60_000);
    s.events.dispatchEvent(new Event("focus"));
    expect(s.probes).toHaveLength(1);

    // A new subscriber resumes the checks, and the watcher hears the way back.
    s.reachability.subscribe(() => {});
    await vi.advanceTimersByTimeAsync(RECHECK_MAX_MS);
    s.probes.at(-1)?.resolve(true);
    await settle();
    expect(watched).toEqual([true, false]);
  });
});
