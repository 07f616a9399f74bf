// Test fixture: the service's authentication endpoints behind the page's `fetch`. Each path
// answers from a handler (status and JSON body); every request is recorded.
import { vi } from "vitest";

export interface AuthCall {
  path: string;
  method: string;
  body: Record<string, unknown> | null;
  query: string;
}

export type AuthAnswer =
  | { status?: number; body?: unknown }
  | Promise<{ status?: number; body?: unknown }>;
export type AuthHandler = (call: AuthCall) => AuthAnswer;

const BASE = "http://127.0.0.1:18787/api/auth";

export function fakeAuthEndpoints(handlers: Record<string, AuthHandler> = {}) {
  const table = new Map(Object.entries(handlers));
  const calls: AuthCall[] = [];
  const fetch = vi.fn(async (input: RequestInfo | URL, init?: RequestInit) => {
    const url = new URL(String(input));
    if (!url.href.startsWith(BASE)) throw new TypeError(`unexpected request to ${url.href}`);
    const path = url.pathname.replace(/^\/api\/auth/, "");
    const call: AuthCall = {
      path,
      method: init?.method ?? "GET",
      body: init?.body ? (JSON.parse(String(init.body)) as Record<string, unknown>) : null,
      query: url.search,
    };
    calls.push(call);
    const handler = table.get(path);
    const answer = handler ? await handler(call) : { status: 404, body: { message: "" } };
    return new Response(answer.body === undefined ? "" : JSON.stringify(answer.body), {
      status: answer.status ?? 200,
      headers: { "content-type": "application/json" },
    });
  });
  vi.stubGlobal("fetch", fetch);
  return {
    calls,
    handle: (path: string, handler: AuthHandler) => table.set(path, handler),
    callsTo: (path: string) => calls.filter((c) => c.path === path),
  };
}
