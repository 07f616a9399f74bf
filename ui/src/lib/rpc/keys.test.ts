import { describe, expect, it } from "vitest";
import {
  hashKey,
  infiniteKey,
  keyMatches,
  keysEqual,
  mutationKey,
  type ProcedureKey,
  queryKey,
  selectorKey,
} from "./keys";

describe("procedure keys", () => {
  it("leaves out a missing input and the page parameter of a paged read", () => {
    expect(queryKey(["settings", "get"])).toEqual([["settings", "get"], { type: "query" }]);
    expect(infiniteKey(["feed", "forYou"], { limit: 20, cursor: "c9" }, "cursor")).toEqual([
      ["feed", "forYou"],
      { input: { limit: 20 }, type: "infinite" },
    ]);
    expect(mutationKey(["feed", "like"])).toEqual([["feed", "like"], { type: "mutation" }]);
  });

  it.each<[string, ProcedureKey, ProcedureKey, boolean]>([
    [
      "members in another order",
      queryKey(["gamification", "leaderboard"], { metric: "books", period: "all" }),
      [
        ["gamification", "leaderboard"],
        { type: "query", input: { period: "all", metric: "books" } },
      ],
      true,
    ],
    [
      "a member that is missing and one that is absent",
      queryKey(["catalog", "byGenre"], { genre: "g", cursor: undefined }),
      queryKey(["catalog", "byGenre"], { genre: "g" }),
      true,
    ],
    [
      "no input and an empty record",
      queryKey(["library", "shelves"]),
      queryKey(["library", "shelves"], {}),
      false,
    ],
    [
      "a query and a paged read of the same input",
      queryKey(["catalog", "byGenre"], { genre: "g" }),
      infiniteKey(["catalog", "byGenre"], { genre: "g" }, "cursor"),
      false,
    ],
    [
      "nested members in another order",
      queryKey(["a", "b"], { x: { p: 1, q: [{ s: 1, r: 2 }] } }),
      queryKey(["a", "b"], { x: { q: [{ r: 2, s: 1 }], p: 1 } }),
      true,
    ],
    [
      "array elements in another order",
      queryKey(["a", "b"], { ids: [1, 2] }),
      queryKey(["a", "b"], { ids: [2, 1] }),
      false,
    ],
  ])("%s", (_name, a, b, same) => {
    expect(keysEqual(a, b)).toBe(same);
    expect(hashKey(a) === hashKey(b)).toBe(same);
  });
});

describe("selector keys", () => {
  const work = (id: string) => queryKey(["catalog", "getWork"], { id });
  const cases: [string, ProcedureKey, ProcedureKey, boolean][] = [
    [
      "a namespace selects its queries",
      selectorKey(["feed"]),
      queryKey(["feed", "thread"], { postId: "p" }),
      true,
    ],
    [
      "a namespace selects its paged reads",
      selectorKey(["feed"]),
      infiniteKey(["feed", "forYou"], { limit: 20 }, "cursor"),
      true,
    ],
    ["a namespace does not select another", selectorKey(["feed"]), queryKey(["feeds", "x"]), false],
    ["a procedure selects all its inputs", selectorKey(["catalog", "getWork"]), work("w1"), true],
    [
      "an input selects its own entry",
      selectorKey(["catalog", "getWork"], { id: "w1" }),
      work("w1"),
      true,
    ],
    [
      "an input does not select another",
      selectorKey(["catalog", "getWork"], { id: "w1" }),
      work("w2"),
      false,
    ],
    [
      "an input selects the entry whatever its type",
      selectorKey(["catalog", "getWork"], { id: "w1" }),
      infiniteKey(["catalog", "getWork"], { id: "w1" }),
      true,
    ],
    [
      "a partial input selects entries containing it, deeply",
      selectorKey(["a", "b"], { filter: { genre: "g" } }),
      queryKey(["a", "b"], { filter: { genre: "g", sort: "new" }, limit: 5 }),
      true,
    ],
    [
      "a selector longer than the key selects nothing",
      selectorKey(["catalog", "getWork", "extra"]),
      work("w1"),
      false,
    ],
    [
      "a selector with a type selects only that type",
      [["catalog", "byGenre"], { type: "infinite" }],
      queryKey(["catalog", "byGenre"], { genre: "g" }),
      false,
    ],
    [
      "an input selector does not select an entry without input",
      selectorKey(["library", "shelves"], {}),
      queryKey(["library", "shelves"]),
      false,
    ],
    ["the empty selector selects everything", selectorKey([]), mutationKey(["x", "y"]), true],
  ];
  it.each(cases)("%s", (_name, selector, entry, matches) => {
    expect(keyMatches(entry, selector)).toBe(matches);
  });
});
