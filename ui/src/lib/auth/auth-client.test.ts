import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { authBase, createAuthClient, encodeQuery } from "./auth-client";
import type { TokenStore } from "./token-store";

interface Sent {
  url: string;
  method: string;
  headers: Record<string, string>;
  body: unknown;
  credentials: RequestCredentials | undefined;
}

type Answer = { status?: number; statusText?: string; body?: string; headers?: HeadersInit };

function setup(
  opts: {
    desktop?: boolean;
    token?: string | null;
    serverUrl?: string;
    onSignedIn?: (userId: string) => Promise<void>;
  } = {},
) {
  const sent: Sent[] = [];
  const answers: Answer[] = [];
  let token = opts.token ?? null;
  const tokens: TokenStore = {
    read: async () => token,
    save: vi.fn(async (t: string) => {
      token = t;
    }),
    clear: async () => {
      token = null;
    },
  };
  const redirect = vi.fn();
  const fetch = vi.fn(async (input: RequestInfo | URL, init?: RequestInit) => {
    sent.push({
      url: String(input),
      method: init?.method ?? "GET",
      headers: { ...(init?.headers as Record<string, string>) },
      body: typeof init?.body === "string" ? JSON.parse(init.body) : init?.body,
      credentials: init?.credentials,
    });
    const answer = answers.shift() ?? { body: "null" };
    return new Response(answer.body ?? "", {
      status: answer.status ?? 200,
      statusText: answer.statusText ?? "OK",
      headers: answer.headers ?? {},
    });
  });
  const client = createAuthClient({
    serverUrl: opts.serverUrl ?? "http://127.0.0.1:18787/",
    tokens,
    isDesktop: () => opts.desktop ?? false,
    origin: () => "http://localhost:5173",
    redirect,
    ...(opts.onSignedIn ? { onSignedIn: opts.onSignedIn } : {}),
    fetch,
  });
  return {
    client,
    sent,
    tokens,
    redirect,
    answer: (a: Answer) => answers.push(a),
    token: () => token,
  };
}

describe("authentication base", () => {
  it.each([
    ["http://127.0.0.1:8787", "http://127.0.0.1:8787/api/auth"],
    ["http://127.0.0.1:8787/", "http://127.0.0.1:8787/api/auth"],
    ["https://api.example.test//", "https://api.example.test/api/auth"],
    ["https://example.test/auth", "https://example.test/auth"],
    ["https://example.test/v2/auth/", "https://example.test/v2/auth/"],
  ])("%s → %s", (server, base) => {
    expect(authBase(server)).toBe(base);
  });
});

describe("query encoding", () => {
  it("writes text as it is, other values as JSON, and spaces as %20", () => {
    expect(encodeQuery({ q: "a b+c", n: 3, on: true, list: [1], skip: undefined })).toBe(
      "q=a%20b%2Bc&n=3&on=true&list=%5B1%5D",
    );
  });
});

describe("requests", () => {
  const base = "http://127.0.0.1:18787/api/auth";
  type Setup = ReturnType<typeof setup>;

  it.each<[string, (c: Setup["client"]) => Promise<unknown>, string, string, unknown]>([
    ["get session", (c) => c.getSession(), "GET", "/get-session", undefined],
    [
      "get session without the cookie cache",
      (c) => c.getSession({ disableCookieCache: true }),
      "GET",
      "/get-session?disableCookieCache=true",
      undefined,
    ],
    ["refresh session", (c) => c.refreshSession(), "POST", "/get-session", {}],
    [
      "sign in with e-mail (e-mail trimmed, password as typed)",
      (c) => c.signInEmail({ email: "  ada@example.test ", password: " secret " }),
      "POST",
      "/sign-in/email",
      { email: "ada@example.test", password: " secret " },
    ],
    [
      "sign up (verification back to the interface outside the shell)",
      (c) => c.signUpEmail({ name: " Ada ", email: " ada@example.test", password: "p4ssword" }),
      "POST",
      "/sign-up/email",
      {
        name: "Ada",
        email: "ada@example.test",
        password: "p4ssword",
        callbackURL: "http://localhost:5173/home",
      },
    ],
    ["sign out (always POST)", (c) => c.signOut(), "POST", "/sign-out", {}],
    ["delete account without a password", (c) => c.deleteUser(), "POST", "/delete-user", {}],
    [
      "delete account with a password",
      (c) => c.deleteUser({ password: "pw" }),
      "POST",
      "/delete-user",
      { password: "pw" },
    ],
    [
      "password reset (link to the service's page)",
      (c) => c.requestPasswordReset({ email: " ada@example.test " }),
      "POST",
      "/request-password-reset",
      { email: "ada@example.test", redirectTo: "http://127.0.0.1:18787/reset-password" },
    ],
    [
      "change password (other sessions revoked)",
      (c) => c.changePassword({ currentPassword: "a", newPassword: "b" }),
      "POST",
      "/change-password",
      { currentPassword: "a", newPassword: "b", revokeOtherSessions: true },
    ],
    ["list linked accounts", (c) => c.listAccounts(), "GET", "/list-accounts", undefined],
    [
      "unlink a provider",
      (c) => c.unlinkAccount({ providerId: "google" }),
      "POST",
      "/unlink-account",
      { providerId: "google" },
    ],
  ])("%s", async (_, call, method, path, body) => {
    const t = setup();
    await call(t.client);
    expect(t.sent).toHaveLength(1);
    const [req] = t.sent;
    expect(req?.method).toBe(method);
    expect(req?.url).toBe(base + path);
    expect(req?.body).toStrictEqual(body);
    if (method === "POST") expect(req?.headers["content-type"]).toBe("application/json");
  });

  it("sends the verification callback of the service's page inside the shell", async () => {
    const t = setup({ desktop: true });
    await t.client.sendVerificationEmail({ email: "ada@example.test" });
    expect(t.sent[0]?.body).toStrictEqual({
      email: "ada@example.test",
      callbackURL: "http://127.0.0.1:18787/verified",
    });
  });

  it.each([
    ["with a token", "tok-1", "Bearer tok-1"],
    ["without a token", null, undefined],
  ])("carries cookies, and the bearer header %s", async (_, token, header) => {
    const t = setup({ token });
    await t.client.getSession();
    expect(t.sent[0]?.credentials).toBe("include");
    expect(t.sent[0]?.headers.authorization).toBe(header);
  });

  it("inside the shell carries only the token: no cookie is sent or kept", async () => {
    const t = setup({ desktop: true, token: "tok-1" });
    await t.client.signInEmail({ email: "a@b.co", password: "x" });
    await t.client.getSession();
    expect(t.sent.map((s) => s.credentials)).toEqual(["omit", "omit"]);
    expect(t.sent[1]?.headers.authorization).toBe("Bearer tok-1");
  });
});

describe("answers", () => {
  it("hands over the JSON result of a success; an empty body is null", async () => {
    const t = setup();
    t.answer({ body: JSON.stringify({ user: { id: "u1" }, session: { id: "s1" } }) });
    expect(await t.client.getSession()).toStrictEqual({
      data: { user: { id: "u1" }, session: { id: "s1" } },
      error: null,
    });
    t.answer({ body: "" });
    expect(await t.client.signOut()).toStrictEqual({ data: null, error: null });
  });

  it.each([
    [
      "a JSON error",
      { status: 401, statusText: "Unauthorized", body: '{"code":"INVALID","message":"Wrong"}' },
      { code: "INVALID", message: "Wrong", status: 401, statusText: "Unauthorized" },
    ],
    [
      "an HTML page",
      { status: 502, statusText: "Bad Gateway", body: "<html>down</html>" },
      { status: 502, statusText: "Bad Gateway" },
    ],
    [
      "a JSON body that is no record",
      { status: 429, statusText: "Too Many Requests", body: '"slow down"' },
      { status: 429, statusText: "Too Many Requests" },
    ],
  ])("turns %s into an error record without throwing", async (_, answer, error) => {
    const t = setup();
    t.answer(answer);
    expect(await t.client.signInEmail({ email: "a@b.co", password: "x" })).toStrictEqual({
      data: null,
      error,
    });
  });

  it("saves the token of a successful answer's set-auth-token header, never of a failure", async () => {
    const t = setup();
    t.answer({ status: 401, body: "{}", headers: { "set-auth-token": "bad" } });
    await t.client.signInEmail({ email: "a@b.co", password: "x" });
    expect(t.tokens.save).not.toHaveBeenCalled();
    t.answer({ body: '{"token":"t-9"}', headers: { "set-auth-token": "t-9" } });
    await t.client.signInEmail({ email: "a@b.co", password: "x" });
    expect(t.token()).toBe("t-9");
    await t.client.getSession();
    expect(t.sent[2]?.headers.authorization).toBe("Bearer t-9");
  });

  it("still succeeds when the token cannot be stored durably", async () => {
    const t = setup();
    vi.mocked(t.tokens.save).mockRejectedValueOnce(new Error("no credential storage"));
    t.answer({ body: "{}", headers: { "set-auth-token": "t-1" } });
    expect((await t.client.signUpEmail({ name: "A", email: "a@b.co", password: "x" })).error).toBe(
      null,
    );
  });

  it.each([
    ["a url with redirect true", { url: "https://provider.test/auth", redirect: true }, true],
    ["a url with redirect false", { url: "https://provider.test/auth", redirect: false }, false],
    ["redirect true without a url", { redirect: true }, false],
  ])("moves the window for %s only when both are there", async (_, body, moves) => {
    const t = setup();
    t.answer({ body: JSON.stringify(body) });
    await t.client.signInSocial({ provider: "google", callbackURL: "http://localhost/home" });
    if (moves) expect(t.redirect).toHaveBeenCalledWith("https://provider.test/auth");
    else expect(t.redirect).not.toHaveBeenCalled();
  });

  it("throws only when no answer arrives at all", async () => {
    const t = setup();
    const client = createAuthClient({
      serverUrl: "http://127.0.0.1:18787",
      tokens: t.tokens,
      isDesktop: () => false,
      origin: () => "http://localhost",
      redirect: () => undefined,
      fetch: () => Promise.reject(new TypeError("Failed to fetch")),
    });
    await expect(client.getSession()).rejects.toThrow("Failed to fetch");
  });
});

describe("session change signal", () => {
  beforeEach(() => {
    vi.useFakeTimers();
  });
  afterEach(() => {
    vi.useRealTimers();
  });

  type Client = ReturnType<typeof setup>["client"];
  it.each<{ name: string; call: (c: Client) => Promise<unknown>; signals: boolean }>([
    {
      name: "e-mail sign-in",
      call: (c) => c.signInEmail({ email: "a@b.co", password: "x" }),
      signals: true,
    },
    {
      name: "sign-up",
      call: (c) => c.signUpEmail({ name: "A", email: "a@b.co", password: "x" }),
      signals: true,
    },
    { name: "sign-out", call: (c) => c.signOut(), signals: true },
    { name: "account deletion", call: (c) => c.deleteUser(), signals: true },
    {
      name: "e-mail change",
      call: (c) => c.changeEmail({ newEmail: "b@b.co", callbackURL: "x" }),
      signals: true,
    },
    { name: "session read", call: (c) => c.getSession(), signals: false },
    {
      name: "password change",
      call: (c) => c.changePassword({ currentPassword: "a", newPassword: "b" }),
      signals: false,
    },
  ])("after a successful $name: signalled $signals, 10 ms later", async ({ call, signals }) => {
    const t = setup();
    const listener = vi.fn();
    t.client.onSessionChange(listener);
    t.answer({ body: "{}" });
    await call(t.client);
    await vi.advanceTimersByTimeAsync(9);
    expect(listener).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(1);
    expect(listener).toHaveBeenCalledTimes(signals ? 1 : 0);
  });

  it("is not given after a failed sign-in", async () => {
    const t = setup();
    const listener = vi.fn();
    t.client.onSessionChange(listener);
    t.answer({ status: 401, body: "{}" });
    await t.client.signInEmail({ email: "a@b.co", password: "x" });
    await vi.advanceTimersByTimeAsync(50);
    expect(listener).not.toHaveBeenCalled();
  });
});

describe("who signed in", () => {
  const person = JSON.stringify({ token: "t", user: { id: "u-2", name: "Halima" } });

  it.each([
    {
      name: "e-mail sign-in",
      call: (c: ReturnType<typeof setup>["client"]) =>
        c.signInEmail({ email: "a@b.co", password: "x" }),
    },
    {
      name: "sign-up",
      call: (c: ReturnType<typeof setup>["client"]) =>
        c.signUpEmail({ name: "A", email: "a@b.co", password: "x" }),
    },
  ])("is told after a successful $name, before the call resolves", async ({ call }) => {
    const order: string[] = [];
    const t = setup({
      onSignedIn: async (id) => {
        await Promise.resolve();
        order.push(`told ${id}`);
      },
    });
    t.answer({ body: person });
    await call(t.client).then(() => order.push("resolved"));
    expect(order).toEqual(["told u-2", "resolved"]);
  });

  it.each([
    ["a refused sign-in", { status: 401, body: person }],
    ["an answer without a person", { body: "{}" }],
  ])("is not told after %s", async (_, answer) => {
    const onSignedIn = vi.fn(async () => undefined);
    const t = setup({ onSignedIn });
    t.answer(answer);
    await t.client.signInEmail({ email: "a@b.co", password: "x" });
    expect(onSignedIn).not.toHaveBeenCalled();
  });

  it("a failure of the listener does not fail the sign-in", async () => {
    const t = setup({ onSignedIn: () => Promise.reject(new Error("store closed")) });
    t.answer({ body: person });
    const result = await t.client.signInEmail({ email: "a@b.co", password: "x" });
    expect(result.error).toBeNull();
  });
});
