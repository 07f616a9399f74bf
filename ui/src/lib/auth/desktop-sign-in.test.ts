import { createHash } from "node:crypto";
import { describe, expect, it, vi } from "vitest";
import {
  type DesktopSignInDeps,
  desktopProviderSignIn,
  isSignInCancelled,
  SIGN_IN_CANCELLED,
  SignInError,
} from "./desktop-sign-in";
import { createProofKey } from "./proof-key";
import type { TokenStore } from "./token-store";

const BASE64URL_43 = /^[A-Za-z0-9_-]{43}$/;

describe("proof key", () => {
  it("is a 43-character base64url verifier with the SHA-256 of its text as challenge", async () => {
    const keys = await Promise.all([createProofKey(), createProofKey(), createProofKey()]);
    for (const { verifier, challenge } of keys) {
      expect(verifier).toMatch(BASE64URL_43);
      expect(challenge).toMatch(BASE64URL_43);
      expect(challenge).toBe(createHash("sha256").update(verifier, "ascii").digest("base64url"));
    }
    expect(new Set(keys.map((k) => k.verifier)).size).toBe(3);
  });

  it("encodes the random bytes without padding, using - and _", async () => {
    const crypto = {
      getRandomValues: <T extends ArrayBufferView | null>(array: T) => {
        (array as unknown as Uint8Array).fill(0xfb);
        return array;
      },
      subtle: globalThis.crypto.subtle,
    } as unknown as Crypto;
    const { verifier } = await createProofKey(crypto);
    expect(verifier).toBe(`${"-_v7".repeat(10)}-_s`);
  });
});

const texts: Record<string, string> = {
  "web:auth.social.cancelledInBrowser": "Sign-in was cancelled in the browser.",
  "web:auth.social.timedOut": "Sign-in timed out. Please try again.",
  "web:auth.social.didntFinish": "Sign-in didn't finish. Please try again.",
  "web:auth.social.couldntFinish": "Couldn't finish signing in. Please try again.",
};

/** A sign-in attempt against a fake listener, browser and exchange endpoint. */
function setup(exchange: () => Promise<Response> = async () => Response.json({ token: "tok" })) {
  let callback: ((query: string) => void) | null = null;
  const opened: string[] = [];
  const exchanges: Array<{ url: string; init: RequestInit }> = [];
  const saved: string[] = [];
  const tokens: TokenStore = {
    read: async () => null,
    save: vi.fn(async (t: string) => {
      saved.push(t);
    }),
    clear: async () => undefined,
  };
  let browserOpened: () => void = () => undefined;
  const browserOpen = new Promise<void>((resolve) => {
    browserOpened = resolve;
  });
  const deps: DesktopSignInDeps = {
    serverUrl: "http://127.0.0.1:18787/",
    startListener: vi.fn(async (onCallback: (query: string) => void) => {
      callback = onCallback;
      return 41234;
    }),
    openExternal: vi.fn(async (url: string) => {
      opened.push(url);
      browserOpened();
    }),
    fetch: vi.fn(async (input: RequestInfo | URL, init?: RequestInit) => {
      exchanges.push({ url: String(input), init: init ?? {} });
      return exchange();
    }),
    tokens,
    translate: (key) => texts[key] ?? key,
  };
  return {
    deps,
    opened,
    exchanges,
    saved,
    browserOpen,
    /** The listener's one message, once the browser has been sent off. */
    async callback(query: string) {
      await browserOpen;
      callback?.(query);
    },
  };
}

describe("desktop provider sign-in", () => {
  it("sends the browser off with the challenge and exchanges the code with its verifier", async () => {
    const t = setup();
    const attempt = desktopProviderSignIn("google", undefined, t.deps);
    await t.callback("code=abc%2B1&state=x");
    await attempt;

    expect(t.opened).toHaveLength(1);
    const start = new URL(t.opened[0] ?? "");
    expect(`${start.origin}${start.pathname}`).toBe("http://127.0.0.1:18787/desktop-auth/start");
    expect([...start.searchParams.keys()]).toEqual(["provider", "port", "challenge"]);
    expect(start.searchParams.get("provider")).toBe("google");
    expect(start.searchParams.get("port")).toBe("41234");

    expect(t.exchanges).toHaveLength(1);
    const [{ url, init }] = t.exchanges as [{ url: string; init: RequestInit }];
    expect(url).toBe("http://127.0.0.1:18787/desktop-auth/exchange");
    expect(init.method).toBe("POST");
    expect(init.headers).toStrictEqual({ "content-type": "application/json" });
    const body = JSON.parse(String(init.body)) as { code: string; verifier: string };
    expect(body.code).toBe("abc+1");
    expect(body.verifier).toMatch(BASE64URL_43);
    expect(start.searchParams.get("challenge")).toBe(
      createHash("sha256").update(body.verifier).digest("base64url"),
    );
    expect(t.saved).toEqual(["tok"]);
  });

  it.each([
    ["error=access_denied", "cancelledInBrowser", "Sign-in was cancelled in the browser."],
    ["error=timeout", "timedOut", "Sign-in timed out. Please try again."],
    ["error=other", "didntFinish", "Sign-in didn't finish. Please try again."],
    ["code=1&error=server_error", "didntFinish", "Sign-in didn't finish. Please try again."],
  ])("ends a callback of %s with %s and no exchange", async (query, key, message) => {
    const t = setup();
    const attempt = desktopProviderSignIn("google", undefined, t.deps);
    await t.callback(query);
    const error = await attempt.catch((e: unknown) => e);
    expect(error).toBeInstanceOf(SignInError);
    expect(error).toMatchObject({ key: `web:auth.social.${key}`, message });
    expect(t.exchanges).toHaveLength(0);
    expect(t.saved).toHaveLength(0);
  });

  it("still exchanges a callback without a code, sending code null", async () => {
    const t = setup(async () => Response.json({}, { status: 400 }));
    const attempt = desktopProviderSignIn("apple", undefined, t.deps);
    await t.callback("");
    await expect(attempt).rejects.toThrow("Couldn't finish signing in. Please try again.");
    expect(JSON.parse(String(t.exchanges[0]?.init.body))).toMatchObject({ code: null });
  });

  it.each<[string, () => Promise<Response>]>([
    ["200 without a token", async () => Response.json({})],
    ["200 with an empty token", async () => Response.json({ token: "" })],
    ["200 with a body that is no JSON", async () => new Response("<html>ok</html>")],
    ["401 with a token", async () => Response.json({ token: "tok" }, { status: 401 })],
    ["no answer at all", () => Promise.reject(new TypeError("Failed to fetch"))],
  ])("fails an exchange answered %s and stores nothing", async (_, answer) => {
    const t = setup(answer);
    const attempt = desktopProviderSignIn("google", undefined, t.deps);
    await t.callback("code=abc");
    await expect(attempt).rejects.toMatchObject({
      name: "SignInError",
      key: "web:auth.social.couldntFinish",
      message: "Couldn't finish signing in. Please try again.",
    });
    expect(t.saved).toHaveLength(0);
  });

  it("hands a failing listener's error to the caller without opening the browser", async () => {
    const t = setup();
    vi.mocked(t.deps.startListener).mockRejectedValueOnce(new Error("Address already in use"));
    await expect(desktopProviderSignIn("google", undefined, t.deps)).rejects.toThrow(
      "Address already in use",
    );
    expect(t.opened).toHaveLength(0);
  });

  it("succeeds when the token is kept only for this run", async () => {
    const t = setup();
    vi.mocked(t.deps.tokens.save).mockRejectedValueOnce(new Error("no credential storage"));
    const attempt = desktopProviderSignIn("google", undefined, t.deps);
    await t.callback("code=abc");
    await expect(attempt).resolves.toBeUndefined();
  });
});

describe("cancelling a desktop sign-in", () => {
  it("ends the wait with the internal cancellation and ignores the late callback", async () => {
    const t = setup();
    const controller = new AbortController();
    const attempt = desktopProviderSignIn("google", controller.signal, t.deps);
    await t.browserOpen;
    controller.abort();
    const error = await attempt.catch((e: unknown) => e);
    expect(isSignInCancelled(error)).toBe(true);
    expect((error as Error).message).toBe(SIGN_IN_CANCELLED);

    await t.callback("code=late");
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(t.exchanges).toHaveLength(0);
    expect(t.saved).toHaveLength(0);
  });

  it("does not open the browser when cancelled while the listener starts", async () => {
    const t = setup();
    const controller = new AbortController();
    const start = t.deps.startListener;
    t.deps.startListener = async (onCallback) => {
      controller.abort();
      return start(onCallback);
    };
    const error = await desktopProviderSignIn("google", controller.signal, t.deps).catch(
      (e: unknown) => e,
    );
    expect(isSignInCancelled(error)).toBe(true);
    expect(t.opened).toHaveLength(0);
  });

  it("keeps nothing when cancelled while the code is being exchanged", async () => {
    const controller = new AbortController();
    const t = setup(async () => {
      controller.abort();
      return Response.json({ token: "tok" });
    });
    const attempt = desktopProviderSignIn("google", controller.signal, t.deps);
    await t.callback("code=abc");
    expect(isSignInCancelled(await attempt.catch((e: unknown) => e))).toBe(true);
    expect(t.saved).toHaveLength(0);
  });

  it("starts nothing when already cancelled", async () => {
    const t = setup();
    const error = await desktopProviderSignIn("google", AbortSignal.abort(), t.deps).catch(
      (e: unknown) => e,
    );
    expect(isSignInCancelled(error)).toBe(true);
    expect(t.deps.startListener).not.toHaveBeenCalled();
  });
});
