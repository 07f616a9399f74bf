// Signing in with a provider from the desktop shell. The provider's pages open in the person's
// own browser; the service finally sends that browser to a one-shot listener on the loopback
// interface, which hands the callback query to this page. The code it carries is exchanged for
// a session token together with the proof key's verifier, which never left this page.

import { serverBase } from "./auth-client";
import { createProofKey } from "./proof-key";
import type { TokenStore } from "./token-store";
import type { SocialProvider } from "./types";

/** The message of the internal cancellation error; screens show nothing for it. */
export const SIGN_IN_CANCELLED = "Sign-in cancelled";

export class SignInCancelledError extends Error {
  override name = "SignInCancelledError";
  constructor() {
    super(SIGN_IN_CANCELLED);
  }
}

export function isSignInCancelled(error: unknown): boolean {
  return error instanceof SignInCancelledError;
}

/** The texts a failed desktop sign-in ends with. */
export const signInMessageKeys = {
  cancelledInBrowser: "web:auth.social.cancelledInBrowser",
  timedOut: "web:auth.social.timedOut",
  didntFinish: "web:auth.social.didntFinish",
  couldntFinish: "web:auth.social.couldntFinish",
} as const;
export type SignInMessageKey = (typeof signInMessageKeys)[keyof typeof signInMessageKeys];

/** A failed sign-in whose message is one of the texts above, in the interface language. */
export class SignInError extends Error {
  override name = "SignInError";
  readonly key: SignInMessageKey;
  constructor(key: SignInMessageKey, message: string) {
    super(message);
    this.key = key;
  }
}

/** The text for the `error` parameter of a callback. */
export function callbackErrorKey(error: string): SignInMessageKey {
  if (error === "access_denied") return signInMessageKeys.cancelledInBrowser;
  if (error === "timeout") return signInMessageKeys.timedOut;
  return signInMessageKeys.didntFinish;
}

export interface DesktopSignInDeps {
  /** SERVER_URL. */
  serverUrl: string;
  /** Starts the loopback listener; resolves with its port. `onCallback` gets the one message. */
  startListener(onCallback: (query: string) => void): Promise<number>;
  /** Opens an address in the system browser. */
  openExternal(url: string): Promise<void>;
  tokens: TokenStore;
  translate(key: SignInMessageKey): string;
  fetch?: typeof fetch;
  crypto?: Crypto;
}

/** The page that starts the provider's sign-in in the browser. */
export function startAddress(
  serverUrl: string,
  provider: string,
  port: number,
  challenge: string,
): string {
  const query = new URLSearchParams({ provider, port: String(port), challenge });
  return `${serverBase(serverUrl)}/desktop-auth/start?${query.toString()}`;
}

/**
 * Runs one desktop sign-in attempt; resolves once the new session token is saved. Rejects with
 * `SignInCancelledError` when `signal` aborts it, with `SignInError` for the known failures, and
 * with the failing operation's own error otherwise. The caller then loads the interface afresh.
 */
export async function desktopProviderSignIn(
  provider: SocialProvider,
  signal: AbortSignal | undefined,
  deps: DesktopSignInDeps,
): Promise<void> {
  const fetchImpl = deps.fetch ?? ((input, init) => globalThis.fetch(input, init));
  const fail = (key: SignInMessageKey) => new SignInError(key, deps.translate(key));
  const base = serverBase(deps.serverUrl);

  if (signal?.aborted) throw new SignInCancelledError();
  const { verifier, challenge } = await createProofKey(deps.crypto);

  // The wait for the listener's message, ended early by the abort signal.
  let deliver: (query: string) => void = () => undefined;
  const callback = new Promise<string>((resolve) => {
    deliver = resolve;
  });
  let onAbort: () => void = () => undefined;
  const cancelled = new Promise<never>((_, reject) => {
    onAbort = () => reject(new SignInCancelledError());
    if (signal?.aborted) onAbort();
    else signal?.addEventListener("abort", onAbort, { once: true });
  });
  cancelled.catch(() => undefined);

  try {
    const port = await deps.startListener((query) => deliver(query));
    if (signal?.aborted) throw new SignInCancelledError();

    await deps.openExternal(startAddress(base, provider, port, challenge));

    const params = new URLSearchParams(await Promise.race([callback, cancelled]));
    const error = params.get("error");
    if (error !== null) throw fail(callbackErrorKey(error));

    let token: unknown = null;
    try {
      const response = await fetchImpl(`${base}/desktop-auth/exchange`, {
        method: "POST",
        headers: { "content-type": "application/json" },
        body: JSON.stringify({ code: params.get("code"), verifier }),
      });
      let answer: unknown = null;
      try {
        answer = await response.json();
      } catch {
        // An unreadable body counts as none.
      }
      if (response.ok && typeof answer === "object" && answer !== null && "token" in answer) {
        token = answer.token;
      }
    } catch {
      // No answer at all ends the same way as an answer without a token.
    }
    if (typeof token !== "string" || token === "") throw fail(signInMessageKeys.couldntFinish);

    // Given up while the exchange ran: the code is spent, nothing is kept.
    if (signal?.aborted) throw new SignInCancelledError();
    // Should the durable write fail, the shell still holds the token for this run.
    await deps.tokens.save(token).catch(() => undefined);
  } finally {
    signal?.removeEventListener("abort", onAbort);
  }
}
