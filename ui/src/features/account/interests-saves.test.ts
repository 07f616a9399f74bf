import { MutationObserver, QueryObserver } from "@tanstack/react-query";
import { toast } from "sonner";
import { afterEach, describe, expect, it, vi } from "vitest";
import { actionOptions } from "@/lib/query/actions";
import { createQueryClient } from "@/lib/query/policy";
import type { Interests } from "@/lib/rpc";
import { fakeService, ServiceFailure } from "../../../tests/app-harness";
import { setInterestsAction } from "./interests-saves";
import { clickInterest, MAX_INTERESTS } from "./interests-settings";

type Release = { resolve(): void; reject(code: string): void };

afterEach(() => {
  vi.restoreAllMocks();
  toast.dismiss();
});

/** A service whose `settings.setInterests` answers only when the test says so. */
function setup(selected: string[]) {
  const queryClient = createQueryClient();
  const answers: Release[] = [];
  let stored = [...selected];
  const service = fakeService({
    "settings.interests": () => ({ all: ["A", "B", "C", "D"], selected: stored }),
    "settings.setInterests": (input) =>
      new Promise((resolve, reject) => {
        answers.push({
          resolve: () => {
            stored = (input as { genres: string[] }).genres;
            resolve(null);
          },
          reject: (code) => reject(new ServiceFailure(409, "Genre list is locked", code)),
        });
      }),
  });
  const key = service.rpc.settings.interests.key();
  queryClient.setQueryData<Interests>(key, { all: ["A", "B", "C", "D"], selected });
  const notices = vi.spyOn(toast, "error");
  const failures = () => notices.mock.calls.map(([title, data]) => [title, data?.description]);
  const options = actionOptions(setInterestsAction, { client: queryClient, rpc: service.rpc });
  // Each change is its own action, as each click of the view is.
  const saver = {
    change: (genres: string[]) =>
      new MutationObserver(queryClient, options).mutate({ genres }).catch(() => undefined),
    pending: () => queryClient.isMutating({ mutationKey: options.mutationKey }),
  };
  const cached = () => queryClient.getQueryData<Interests>(key)?.selected;
  const settle = async (n: number) => {
    // Each answer is given once its call was made.
    await expect.poll(() => answers.length).toBeGreaterThanOrEqual(n);
  };
  return { queryClient, service, saver, answers, failures, cached, settle, key };
}

const LOCKED = ["Couldn't save that", "That changed in the meantime. Refresh and try again."];

describe("queued interest saves", () => {
  it("shows each change at once and sends them one at a time, in order", async () => {
    const { saver, service, answers, cached, settle } = setup(["A"]);
    const first = saver.change(["A", "B"]);
    const second = saver.change(["A", "B", "C"]);
    expect(cached()).toEqual(["A", "B", "C"]);
    expect(saver.pending()).toBe(2);

    await settle(1);
    // The second waits for the first's answer.
    expect(service.callsOf("settings.setInterests")).toEqual([{ genres: ["A", "B"] }]);
    answers[0]?.resolve();
    await first;
    await settle(2);
    expect(service.callsOf("settings.setInterests")).toEqual([
      { genres: ["A", "B"] },
      { genres: ["A", "B", "C"] },
    ]);
    answers[1]?.resolve();
    await second;
    expect(saver.pending()).toBe(0);
  });

  it("a first change failing while a second is pending is not rolled back", async () => {
    const { saver, answers, failures, cached, settle } = setup(["A"]);
    const first = saver.change(["A", "B"]);
    const second = saver.change(["A", "B", "C"]);
    await settle(1);
    answers[0]?.reject("CONFLICT");
    await first;
    expect(failures()).toEqual([LOCKED]);
    expect(cached()).toEqual(["A", "B", "C"]);
    await settle(2);
    answers[1]?.resolve();
    await second;
  });

  it("a change failing with nothing else queued puts back what it replaced", async () => {
    const { saver, answers, failures, cached, settle } = setup(["A", "B"]);
    const change = saver.change(["A"]);
    expect(cached()).toEqual(["A"]);
    await settle(1);
    answers[0]?.reject("CONFLICT");
    await change;
    expect(failures()).toEqual([LOCKED]);
    expect(cached()).toEqual(["A", "B"]);
  });

  it("refreshes what the interests shape once, after the last change settles", async () => {
    const { saver, queryClient, service, answers, settle, key } = setup(["A"]);
    const shaped = [
      key,
      service.rpc.catalog.discover.key(),
      service.rpc.feed.forYou.infiniteKey({ limit: 20 }),
      service.rpc.feed.following.infiniteKey({ limit: 20, includeReplies: false }),
      service.rpc.community.list.key(),
    ];
    const untouched = service.rpc.library.shelves.key();
    for (const queryKey of [...shaped, untouched]) queryClient.setQueryData(queryKey, {});
    const stale = () => shaped.map((k) => queryClient.getQueryState(k)?.isInvalidated);

    const first = saver.change(["A", "B"]);
    const second = saver.change(["A", "B", "C"]);
    await settle(1);
    answers[0]?.resolve();
    await first;
    expect(stale()).toEqual(shaped.map(() => false));
    await settle(2);
    answers[1]?.resolve();
    await second;
    expect(stale()).toEqual(shaped.map(() => true));
    expect(queryClient.getQueryState(untouched)?.isInvalidated).toBe(false);
  });

  it("cancels a running read of the interests so it cannot overwrite the change", async () => {
    const { saver, queryClient, service, answers, cached, settle, key } = setup(["A"]);
    let answerRead: (value: Interests) => void = () => undefined;
    service.handle(
      "settings.interests",
      () =>
        new Promise((resolve) => {
          answerRead = resolve;
        }),
    );
    const observer = new QueryObserver(queryClient, {
      queryKey: key,
      queryFn: ({ signal }) => service.rpc.settings.interests({ signal }),
      staleTime: 0,
    });
    const unsubscribe = observer.subscribe(() => undefined);
    await expect.poll(() => service.callsOf("settings.interests").length).toBe(1);

    const change = saver.change(["A", "D"]);
    answerRead({ all: ["A", "B", "C", "D"], selected: ["A"] });
    await new Promise((resolve) => setTimeout(resolve, 20));
    expect(cached()).toEqual(["A", "D"]);
    await settle(1);
    answers[0]?.resolve();
    // The change counts as done once the interests were read again.
    await expect.poll(() => service.callsOf("settings.interests").length).toBe(2);
    answerRead({ all: ["A", "B", "C", "D"], selected: ["A", "D"] });
    await change;
    expect(cached()).toEqual(["A", "D"]);
    unsubscribe();
  });
});

describe("what a click in the interests view does", () => {
  const twenty = Array.from({ length: MAX_INTERESTS }, (_, i) => `G${i}`);
  it.each<{ case: string; selected: string[]; genre: string; outcome: unknown }>([
    { case: "the only genre", selected: ["A"], genre: "A", outcome: { refused: "keepOne" } },
    { case: "one of two", selected: ["A", "B"], genre: "A", outcome: { save: ["B"] } },
    {
      case: "a new one is appended",
      selected: ["B", "A"],
      genre: "C",
      outcome: { save: ["B", "A", "C"] },
    },
    { case: "a 21st", selected: twenty, genre: "X", outcome: { refused: "max" } },
    {
      case: "removing one of twenty",
      selected: twenty,
      genre: "G3",
      outcome: { save: twenty.filter((g) => g !== "G3") },
    },
    {
      case: "a 20th",
      selected: twenty.slice(1),
      genre: "G0",
      outcome: { save: [...twenty.slice(1), "G0"] },
    },
  ])("$case", ({ selected, genre, outcome }) => {
    expect(clickInterest(selected, genre)).toEqual(outcome);
  });
});
