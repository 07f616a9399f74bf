import { act, render, screen } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import {
  createLiveSession,
  type LiveSession,
  type LiveSessionSource,
  useLiveSession,
} from "./live-session";
import type { AuthResult, SessionRecord } from "./types";

const ada = { user: { id: "u1", name: "Ada" }, session: { id: "s1" } } as unknown as SessionRecord;
const ok = (data: unknown): AuthResult<SessionRecord | null> => ({
  data: data as SessionRecord,
  error: null,
});
const failed = (status: number): AuthResult<SessionRecord | null> => ({
  data: null,
  error: { status, statusText: "", message: `status ${status}` },
});

function setup(answers: Array<AuthResult<SessionRecord | null>> = [ok(ada)]) {
  let clock = 1_000_000;
  let online = true;
  let visible = true;
  const win = new EventTarget();
  const doc = new EventTarget();
  const source = {
    getSession: vi.fn(async () => answers.shift() ?? ok(ada)),
    refreshSession: vi.fn(async () => ok({ ...ada, user: { ...ada.user, name: "Refreshed" } })),
  } satisfies LiveSessionSource;
  const live = createLiveSession({
    source,
    now: () => clock,
    online: () => online,
    visible: () => visible,
    windowTarget: win,
    documentTarget: doc,
  });
  return {
    live,
    source,
    win,
    doc,
    advance: (ms: number) => {
      clock += ms;
    },
    setOnline: (v: boolean) => {
      online = v;
    },
    setVisible: (v: boolean) => {
      visible = v;
    },
    settle: () => new Promise((resolve) => setTimeout(resolve, 0)),
  };
}

function Name({ live }: { live: LiveSession }) {
  const { data, isPending } = useLiveSession(live);
  return <p>{isPending ? "…" : (data?.user.name ?? "signed out")}</p>;
}

describe("live session state", () => {
  it("is fetched once when the first reader appears, not for later readers", async () => {
    const t = setup();
    expect(t.live.getSnapshot()).toMatchObject({ data: null, isPending: true });
    const stop1 = t.live.subscribe(() => undefined);
    const stop2 = t.live.subscribe(() => undefined);
    await t.settle();
    expect(t.source.getSession).toHaveBeenCalledTimes(1);
    expect(t.live.getSnapshot()).toEqual({ data: ada, error: null, isPending: false });
    stop1();
    stop2();
  });

  it("asks exactly once more with the refresh when the answer says needsRefresh", async () => {
    const t = setup([ok({ ...ada, needsRefresh: true })]);
    t.live.subscribe(() => undefined);
    await t.settle();
    expect(t.source.getSession).toHaveBeenCalledTimes(1);
    expect(t.source.refreshSession).toHaveBeenCalledTimes(1);
    expect(t.live.getSnapshot().data?.user.name).toBe("Refreshed");
  });

  it.each([
    ["null", null],
    ["a user without a session", { user: { id: "u1" } }],
    ["a session without a user", { session: { id: "s1" } }],
  ])("holds no session for an answer of %s", async (_, answer) => {
    const t = setup([ok(ada), ok(answer)]);
    t.live.subscribe(() => undefined);
    await t.settle();
    await t.live.refetch();
    expect(t.live.getSnapshot().data).toBeNull();
  });

  it("is emptied by a 401 but keeps the session through other failures", async () => {
    const t = setup([ok(ada), failed(500), failed(401)]);
    t.live.subscribe(() => undefined);
    await t.settle();
    await t.live.refetch();
    expect(t.live.getSnapshot()).toMatchObject({ data: ada, error: { status: 500 } });
    await t.live.refetch();
    expect(t.live.getSnapshot()).toMatchObject({ data: null, error: { status: 401 } });
  });

  it("keeps the session and records the error when no answer arrives", async () => {
    const t = setup();
    t.live.subscribe(() => undefined);
    await t.settle();
    t.source.getSession.mockRejectedValueOnce(new TypeError("Failed to fetch"));
    await t.live.refetch();
    expect(t.live.getSnapshot()).toMatchObject({
      data: ada,
      error: { message: "Failed to fetch" },
      isPending: false,
    });
  });

  it("takes only the newest request's answer", async () => {
    const t = setup();
    let answerSlow: (r: AuthResult<SessionRecord | null>) => void = () => undefined;
    t.source.getSession
      .mockImplementationOnce(() => new Promise((resolve) => (answerSlow = resolve)))
      .mockResolvedValueOnce(ok(null));
    const slow = t.live.refetch();
    await t.live.refetch();
    answerSlow(ok(ada));
    await slow;
    expect(t.live.getSnapshot()).toMatchObject({ data: null, isPending: false });
  });

  it("shows each answer in the views that read it", async () => {
    const t = setup([ok(ada), failed(401)]);
    render(<Name live={t.live} />);
    expect(await screen.findByText("Ada")).toBeInTheDocument();
    await act(() => t.live.refetch());
    expect(screen.getByText("signed out")).toBeInTheDocument();
    expect(t.source.getSession).toHaveBeenCalledTimes(2);
  });
});

describe("live session state on the window's return", () => {
  type T = ReturnType<typeof setup>;
  const returns: Array<[string, (t: T) => void]> = [
    ["visible again", (t) => t.doc.dispatchEvent(new Event("visibilitychange"))],
    ["the network is back", (t) => t.win.dispatchEvent(new Event("online"))],
  ];

  it.each(returns)(
    "refetches when %s, not sooner than 5 s after the last request",
    async (_, fire) => {
      const t = setup();
      t.live.subscribe(() => undefined);
      await t.settle();
      t.advance(4999);
      fire(t);
      await t.settle();
      expect(t.source.getSession).toHaveBeenCalledTimes(1);
      t.advance(1);
      fire(t);
      await t.settle();
      expect(t.source.getSession).toHaveBeenCalledTimes(2);
    },
  );

  it.each(returns)(
    "does not refetch when %s while the platform reports no network",
    async (_, fire) => {
      const t = setup();
      t.live.subscribe(() => undefined);
      await t.settle();
      t.advance(60_000);
      t.setOnline(false);
      fire(t);
      await t.settle();
      expect(t.source.getSession).toHaveBeenCalledTimes(1);
    },
  );

  it("ignores the window becoming hidden and stops listening when the last reader leaves", async () => {
    const t = setup();
    const stop = t.live.subscribe(() => undefined);
    await t.settle();
    t.advance(60_000);
    t.setVisible(false);
    t.doc.dispatchEvent(new Event("visibilitychange"));
    stop();
    t.setVisible(true);
    t.doc.dispatchEvent(new Event("visibilitychange"));
    t.win.dispatchEvent(new Event("online"));
    await t.settle();
    expect(t.source.getSession).toHaveBeenCalledTimes(1);
  });
});
