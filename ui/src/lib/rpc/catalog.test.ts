import { describe, expect, it } from "vitest";
import { type Catalog, createCatalog, NOTIFICATION_PAGE_LIMIT, procedures } from "./catalog";
import { keyMatches, queryKey } from "./keys";
import type { CallOptions, ProcedurePath, Transport } from "./transport";

interface Call {
  path: ProcedurePath;
  input: unknown;
  options: CallOptions | undefined;
}

function recordingTransport(calls: Call[]): Transport {
  return {
    keepAlive: false,
    procedureBase: "http://service/rpc",
    call: async <T>(path: ProcedurePath, input?: unknown, options?: CallOptions) => {
      calls.push({ path, input, options });
      return { echoed: path.join(".") } as T;
    },
  };
}

type Loose = ((...args: unknown[]) => Promise<unknown>) & Record<string, unknown>;

function entries(catalog: Catalog): [string, string, Loose][] {
  return Object.entries(catalog).flatMap(([ns, group]) =>
    Object.entries(group as unknown as Record<string, Loose>).map(
      ([name, fn]): [string, string, Loose] => [ns, name, fn],
    ),
  );
}

describe("procedure catalogue", () => {
  it("calls every procedure at its own path, sending no input for those that take none", async () => {
    const calls: Call[] = [];
    const catalog = createCatalog(recordingTransport(calls));
    const signal = new AbortController().signal;
    for (const [ns, name, fn] of entries(catalog)) {
      calls.length = 0;
      const input = { probe: `${ns}.${name}` };
      const result = fn.inputMode === "none" ? await fn({ signal }) : await fn(input, { signal });
      expect(result).toEqual({ echoed: `${ns}.${name}` });
      expect(calls).toEqual([
        {
          path: [ns, name],
          input: fn.inputMode === "none" ? undefined : input,
          options: { signal },
        },
      ]);
      expect(fn.procedureName).toBe(`${ns}.${name}`);
    }
  });

  it("tells an optional input from an empty record", async () => {
    const calls: Call[] = [];
    const rpc = createCatalog(recordingTransport(calls));
    await rpc.library.currentlyReading();
    await rpc.library.currentlyReading({});
    expect(calls.map((c) => c.input)).toEqual([undefined, {}]);
    expect(rpc.library.currentlyReading.key()).not.toEqual(rpc.library.currentlyReading.key({}));
  });

  it("gives each kind its keys", () => {
    const rpc = createCatalog(recordingTransport([]));
    expect(rpc.catalog.getWork.key({ id: "w1" })).toEqual(
      queryKey(["catalog", "getWork"], { id: "w1" }),
    );
    expect(rpc.catalog.genres.key()).toEqual([["catalog", "genres"], { type: "query" }]);
    expect(rpc.compliance.status.key({})).toEqual([
      ["compliance", "status"],
      { input: {}, type: "query" },
    ]);
    expect(rpc.feed.following.infiniteKey({ limit: 20, includeReplies: true })).toEqual([
      ["feed", "following"],
      { input: { limit: 20, includeReplies: true }, type: "infinite" },
    ]);
    expect(rpc.community.notifications.infiniteKey({ limit: 30, before: "n9" })).toEqual([
      ["community", "notifications"],
      { input: { limit: 30 }, type: "infinite" },
    ]);
    expect(rpc.feed.like.mutationKey()).toEqual([["feed", "like"], { type: "mutation" }]);
    expect(
      keyMatches(rpc.catalog.getWork.key({ id: "w1" }), rpc.catalog.getWork.selector({ id: "w1" })),
    ).toBe(true);
  });

  it("marks every paged read with how it carries its page parameter", () => {
    const paged = Object.entries(procedures).flatMap(([ns, group]) =>
      Object.entries(group)
        .filter(([, d]) => d.kind === "paged")
        .map(([name, d]) => [`${ns}.${name}`, "pageParam" in d ? d.pageParam : undefined]),
    );
    expect(Object.fromEntries(paged)).toEqual({
      "catalog.byFormat": "cursor",
      "catalog.byGenre": "cursor",
      "catalog.collection": "cursor",
      "community.notifications": "before",
      "feed.bookmarkedPosts": "cursor",
      "feed.byHashtag": "cursor",
      "feed.following": "cursor",
      "feed.forYou": "cursor",
    });
  });
});

describe("next page", () => {
  const rpc = createCatalog(recordingTransport([]));
  const notifications = (n: number) =>
    Array.from({ length: n }, (_, i) => ({ id: `n${i}`, cursor: `c${i}` })) as never;

  it.each<[string, unknown, string | undefined]>([
    ["the next cursor", { items: [], nextCursor: "c2" }, "c2"],
    ["a null cursor ends the list", { items: [{}], nextCursor: null }, undefined],
    ["a missing cursor ends the list", { items: [{}] }, undefined],
  ])("cursor pages: %s", (_name, page, next) => {
    expect(rpc.catalog.byGenre.nextPageParam(page as never)).toBe(next);
  });

  it.each<[string, number, string | undefined]>([
    ["a full page continues from its last cursor", NOTIFICATION_PAGE_LIMIT, "c29"],
    ["a longer page continues too", NOTIFICATION_PAGE_LIMIT + 1, "c30"],
    ["a short page ends the list", NOTIFICATION_PAGE_LIMIT - 1, undefined],
    ["an empty page ends the list", 0, undefined],
  ])("before pages: %s", (_name, length, next) => {
    expect(rpc.community.notifications.nextPageParam(notifications(length))).toBe(next);
  });
});
