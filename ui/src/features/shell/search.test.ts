import { describe, expect, it } from "vitest";
import {
  accountSearch,
  helpSearch,
  librarySearch,
  messagesSearch,
  parseSearchText,
  settingsSearch,
  stringifySearchRecord,
  verifyEmailSearch,
} from "./search";

describe("search validators keep only what they list", () => {
  it.each([
    [librarySearch, { tab: "shelves", x: 1 }, { tab: "shelves" }],
    [librarySearch, { tab: "reading" }, {}],
    [librarySearch, { tab: ["audio"] }, {}],
    [messagesSearch, { section: "clubs" }, { section: "clubs" }],
    [messagesSearch, { section: "CLUBS" }, {}],
    [helpSearch, { tab: "requests", ticket: "t1" }, { tab: "requests", ticket: "t1" }],
    [helpSearch, { tab: "faq", ticket: 7 }, {}],
    [verifyEmailSearch, { email: "" }, { email: "" }],
    [verifyEmailSearch, { email: 5 }, {}],
  ])("%o of %o is %o", (validate, raw, expected) => {
    expect(validate(raw)).toEqual(expected);
  });

  it.each([1, "1", true, "true"])("confirmDelete %o is kept as 1", (value) => {
    expect(accountSearch({ confirmDelete: value })).toEqual({ confirmDelete: 1 });
    expect(settingsSearch({ confirmDelete: value })).toEqual({ confirmDelete: 1 });
  });

  it.each([0, "0", false, "yes", ""])("confirmDelete %o is dropped", (value) => {
    expect(accountSearch({ confirmDelete: value, error: "" })).toEqual({});
  });
});

describe("search text", () => {
  it("reads every value as text, the first of repeated names", () => {
    expect(parseSearchText("?a=1&b=true&c=&a=2&d=%7B%7D")).toEqual({
      a: "1",
      b: "true",
      c: "",
      d: "{}",
    });
  });

  it("writes text as it is, other values as JSON, and nothing for an empty record", () => {
    expect(stringifySearchRecord({ ticket: "007", confirmDelete: 1, gone: undefined })).toBe(
      "?ticket=007&confirmDelete=1",
    );
    expect(stringifySearchRecord({})).toBe("");
  });
});
