import { describe, expect, it } from "vitest";
import { i18n } from "@/lib/i18n";
import { errorTextKey, ResponseFormatError, RpcError, statusTable } from "./errors";

const rpcError = (code: string, status: number) =>
  new RpcError({ defined: false, code, status, message: "the service's own words" });

describe("the text a person is shown for a failed call", () => {
  it.each([
    { failure: "a refused session", error: rpcError("UNAUTHORIZED", 401), key: "unauthorized" },
    { failure: "a conflict", error: rpcError("CONFLICT", 409), key: "conflict" },
    { failure: "a rejected input", error: rpcError("BAD_REQUEST", 400), key: "invalid" },
    { failure: "a rate limit", error: rpcError("TOO_MANY_REQUESTS", 429), key: "tooMany" },
    { failure: "a gateway", error: rpcError("BAD_GATEWAY", 502), key: "unavailable" },
    {
      failure: "an unreadable error",
      error: rpcError("MALFORMED_ERROR_RESPONSE", 418),
      key: "server",
    },
    {
      failure: "a code of the service's own, by status",
      error: rpcError("LOCKED_OUT", 403),
      key: "forbidden",
    },
    {
      failure: "a code named like a record member",
      error: rpcError("constructor", 500),
      key: "server",
    },
    { failure: "an unreadable answer", error: new ResponseFormatError("x"), key: "server" },
    { failure: "no answer at all", error: new TypeError("Load failed"), key: "network" },
    { failure: "something that is not an error", error: "Failed to fetch", key: "network" },
  ])("$failure", ({ error, key }) => {
    expect(errorTextKey(error)).toBe(`web:actions.errors.${key}`);
  });

  it("every code of the status table has a text in English", () => {
    for (const [code, status] of statusTable) {
      const text = i18n.t(errorTextKey(rpcError(code, status)));
      expect(text).not.toMatch(/^web:|actions\./);
    }
  });
});
