// @vitest-environment node
import { afterAll, beforeAll, beforeEach, describe, expect, it } from "vitest";
import {
  type FixtureReply,
  type FixtureServer,
  type RecordedRequest,
  startFixtureServer,
} from "../../../tests/fixtures-server";
import { createRpcClient } from "./client";
import { EnvelopeError } from "./envelope";
import { isCancellation, ResponseFormatError, RpcError } from "./errors";
import { createTransport, procedureUrl, type Transport } from "./transport";

// Every answer the server gives is looked up by the request's path.
const replies = new Map<string, FixtureReply>();
let server: FixtureServer;
let token: string | null = null;
let inits: RequestInit[] = [];
let transport: Transport;

const json = (status: number, body: unknown): FixtureReply => ({
  status,
  headers: { "content-type": "application/json" },
  body: JSON.stringify(body),
});

beforeAll(async () => {
  server = await startFixtureServer((request: RecordedRequest) => {
    const path = request.url.replace(/^\/rpc\//, "");
    return replies.get(path) ?? json(200, { json: null });
  });
});
afterAll(() => server.close());

beforeEach(() => {
  replies.clear();
  server.requests.length = 0;
  token = null;
  inits = [];
  transport = createTransport({
    baseUrl: server.url,
    getToken: async () => token,
    fetch: (input, init) => {
      if (init) inits.push(init);
      return fetch(input, init);
    },
  });
});

const lastRequest = () => server.requests.at(-1) as RecordedRequest;

describe("sending a call", () => {
  it("posts the input envelope to the procedure's address, without authorization when there is no token", async () => {
    replies.set("catalog/getWork", json(200, { json: { id: "w1", title: "T" } }));
    await expect(transport.call(["catalog", "getWork"], { id: "w1" })).resolves.toEqual({
      id: "w1",
      title: "T",
    });
    const request = lastRequest();
    expect(request.method).toBe("POST");
    expect(request.url).toBe("/rpc/catalog/getWork");
    expect(request.body).toBe('{"json":{"id":"w1"}}');
    expect(request.headers["content-type"]).toBe("application/json");
    expect(request.headers.authorization).toBeUndefined();
    expect(inits[0]).toMatchObject({
      method: "POST",
      credentials: "include",
      redirect: "manual",
      keepalive: false,
    });
  });

  it.each([
    ["no input", undefined, "{}"],
    ["an empty record", {}, '{"json":{}}'],
    ["null", null, '{"json":null}'],
    [
      "a missing member and a missing element",
      { a: undefined, b: [1, undefined] },
      '{"json":{"b":[1,null]},"meta":[[3,"b",1]]}',
    ],
  ])("sends %s as its own body", async (_name, input, body) => {
    await transport.call(["library", "shelves"], input);
    expect(lastRequest().body).toBe(body);
  });

  it("sends the bearer token read for each call", async () => {
    token = "t-1";
    await transport.call(["settings", "get"]);
    expect(lastRequest().headers.authorization).toBe("Bearer t-1");
    token = null;
    await transport.call(["settings", "get"]);
    expect(lastRequest().headers.authorization).toBeUndefined();
  });

  it("percent-encodes every path segment and never doubles the slash before rpc", async () => {
    expect(procedureUrl("http://h/rpc/", ["a b", "c/d?"])).toBe("http://h/rpc/a%20b/c%2Fd%3F");
    const slashed = createTransport({ baseUrl: `${server.url}/`, getToken: () => null });
    expect(slashed.procedureBase).toBe(`${server.url}/rpc`);
    await slashed.call(["x y", "z"]);
    expect(lastRequest().url).toBe("/rpc/x%20y/z");
  });
});

describe("receiving the answer", () => {
  it("decodes date-times marked in the envelope and leaves unmarked text alone", async () => {
    replies.set(
      "a/marked",
      json(200, { json: { at: "2025-01-02T03:04:05.000Z" }, meta: [[1, "at"]] }),
    );
    replies.set("a/plain", json(200, { json: { at: "2025-01-02T03:04:05.000Z" } }));
    const marked = await transport.call<{ at: Date }>(["a", "marked"]);
    expect(marked.at).toBeInstanceOf(Date);
    expect(marked.at.toISOString()).toBe("2025-01-02T03:04:05.000Z");
    await expect(transport.call(["a", "plain"])).resolves.toEqual({
      at: "2025-01-02T03:04:05.000Z",
    });
  });

  it.each<[string, FixtureReply, unknown]>([
    ["an empty body without a content type", { status: 200 }, undefined],
    ["JSON without a content type", { status: 200, body: '{"json":[1]}' }, [1]],
    ["a body without a json member", json(200, { other: 1 }), undefined],
    [
      "a text body as it stands",
      { status: 200, headers: { "content-type": "text/plain" }, body: "hello" },
      "hello",
    ],
  ])("reads %s", async (_name, reply, expected) => {
    replies.set("a/b", reply);
    await expect(transport.call(["a", "b"])).resolves.toEqual(expected);
  });

  it.each<[string, FixtureReply, string, unknown]>([
    [
      "a meta entry naming a missing member",
      json(200, { json: { at: "x" }, meta: [[1, "missing"]] }),
      "Invalid RPC response format.",
      EnvelopeError,
    ],
    ["a null body", json(200, null), "Invalid RPC response format.", EnvelopeError],
    [
      "JSON text that does not parse",
      { status: 200, headers: { "content-type": "application/json" }, body: "{nope" },
      "Cannot parse response body, please check the response body and content-type.",
      SyntaxError,
    ],
    [
      "unparsable JSON on a failure status",
      { status: 500, body: "<html>oops</html>" },
      "Cannot parse response body, please check the response body and content-type.",
      SyntaxError,
    ],
  ])("fails on %s with a format error", async (_name, reply, message, cause) => {
    replies.set("a/b", reply);
    const error = await transport.call(["a", "b"]).catch((e: unknown) => e);
    expect(error).toBeInstanceOf(ResponseFormatError);
    expect(error).not.toBeInstanceOf(RpcError);
    expect((error as Error).message).toBe(message);
    expect((error as Error).cause).toBeInstanceOf(cause);
  });
});

describe("failures", () => {
  const record = (fields: Record<string, unknown>) =>
    json(fields.status as number, { json: fields });

  it.each<[string, FixtureReply, Partial<RpcError>]>([
    [
      "404 with an error record",
      record({ defined: false, code: "NOT_FOUND", status: 404, message: "No such work" }),
      { code: "NOT_FOUND", status: 404, message: "No such work", defined: false },
    ],
    [
      "a declared error with its data",
      json(403, {
        json: {
          defined: true,
          code: "FORBIDDEN",
          status: 403,
          message: "Banned",
          data: { reason: "banned", since: "2024-01-02T03:04:05.678Z" },
        },
        meta: [[1, "data", "since"]],
      }),
      {
        code: "FORBIDDEN",
        status: 403,
        defined: true,
        data: { reason: "banned", since: new Date("2024-01-02T03:04:05.678Z") },
      },
    ],
    [
      "an error record with an empty message and a known code",
      record({ defined: false, code: "FORBIDDEN", status: 403, message: "" }),
      { code: "FORBIDDEN", message: "Forbidden" },
    ],
    [
      "an error record with an empty message and a code of its own",
      record({ defined: true, code: "OWNER_MUST_TRANSFER", status: 409, message: "" }),
      { code: "OWNER_MUST_TRANSFER", message: "OWNER_MUST_TRANSFER" },
    ],
    [
      "404 with an empty body",
      { status: 404 },
      { code: "NOT_FOUND", status: 404, message: "Not Found", defined: false },
    ],
    [
      "418 with an empty body",
      { status: 418 },
      { code: "MALFORMED_ERROR_RESPONSE", status: 418, message: "MALFORMED_ERROR_RESPONSE" },
    ],
    [
      "an error record carrying an extra member",
      record({ defined: false, code: "NOT_FOUND", status: 409, message: "M", hint: "h" }),
      { code: "CONFLICT", status: 409, message: "Conflict" },
    ],
    [
      "an error record whose status is a success status",
      json(400, { json: { defined: false, code: "X", status: 204, message: "M" } }),
      { code: "BAD_REQUEST", status: 400, message: "Bad Request" },
    ],
    [
      "an error record whose flag is text",
      json(401, { json: { defined: "false", code: "X", status: 401, message: "M" } }),
      { code: "UNAUTHORIZED", status: 401, message: "Unauthorized" },
    ],
    [
      "a 502 page from a proxy",
      { status: 502, headers: { "content-type": "text/html" }, body: "<h1>Bad gateway</h1>" },
      { code: "BAD_GATEWAY", status: 502, message: "Bad Gateway" },
    ],
    [
      "a redirect",
      { status: 302, headers: { location: "/elsewhere" }, body: '{"json":"moved"}' },
      { code: "MALFORMED_ERROR_RESPONSE", status: 0, defined: false },
    ],
  ])("%s", async (_name, reply, expected) => {
    replies.set("a/b", reply);
    const error = await transport.call(["a", "b"]).catch((e: unknown) => e);
    expect(error).toBeInstanceOf(RpcError);
    expect(error).toMatchObject(expected);
  });

  it("keeps the status, headers and body of a failure built from the status", async () => {
    const body = { defined: false, code: "NOT_FOUND", status: 409, message: "M", hint: "h" };
    replies.set("a/b", {
      ...json(409, { json: body }),
      headers: { "content-type": "application/json", "x-trace": "abc" },
    });
    const error = (await transport.call(["a", "b"]).catch((e: unknown) => e)) as RpcError;
    expect(error.data).toMatchObject({ status: 409, headers: { "x-trace": "abc" }, body });
  });

  it("does not follow a redirect", async () => {
    replies.set("a/b", { status: 307, headers: { location: "/rpc/a/target" } });
    await transport.call(["a", "b"]).catch(() => undefined);
    expect(server.requests.map((r) => r.url)).toEqual(["/rpc/a/b"]);
  });

  it("passes a failure before any answer through as the platform's error", async () => {
    const closed = await startFixtureServer(() => ({ status: 200 }));
    await closed.close();
    const offline = createTransport({ baseUrl: closed.url, getToken: () => null });
    const error = await offline.call(["a", "b"]).catch((e: unknown) => e);
    expect(error).toBeInstanceOf(TypeError);
    expect(error).not.toBeInstanceOf(RpcError);
    expect(error).not.toHaveProperty("code");
    expect(error).not.toHaveProperty("status");
  });
});

describe("cancellation", () => {
  it("aborts a call in flight with a cancellation, never an RPC error", async () => {
    replies.set("slow/read", { status: 200, hang: true });
    const controller = new AbortController();
    const pending = transport.call(["slow", "read"], { id: 1 }, { signal: controller.signal });
    await expect.poll(() => server.requests.length).toBe(1);
    controller.abort();
    const error = await pending.catch((e: unknown) => e);
    expect(error).not.toBeInstanceOf(RpcError);
    expect(isCancellation(error, controller.signal)).toBe(true);
  });

  it("sends nothing when the signal is already aborted", async () => {
    const controller = new AbortController();
    controller.abort();
    const error = await transport
      .call(["a", "b"], undefined, { signal: controller.signal })
      .catch((e: unknown) => e);
    expect(isCancellation(error, controller.signal)).toBe(true);
    expect(server.requests).toHaveLength(0);
  });
});

describe("the two transports", () => {
  it("share address and token; only the keep-alive one marks its requests", async () => {
    const seen: RequestInit[] = [];
    const rpc = createRpcClient({
      baseUrl: server.url,
      getToken: () => "shared",
      fetch: (input, init) => {
        if (init) seen.push(init);
        return fetch(input, init);
      },
    });
    await rpc.call(["library", "updateProgress"], { workId: "w" });
    await rpc.keepAlive.call(["library", "updateProgress"], { workId: "w" });
    expect(seen.map((init) => init.keepalive)).toEqual([false, true]);
    const [ordinary, keepAlive] = server.requests;
    expect(keepAlive?.url).toBe(ordinary?.url);
    expect(keepAlive?.body).toBe(ordinary?.body);
    expect(keepAlive?.headers.authorization).toBe("Bearer shared");
    expect(ordinary?.headers.authorization).toBe("Bearer shared");
  });
});
