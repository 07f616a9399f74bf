// The service's authentication endpoints. They do not use the procedure protocol: each is a
// plain HTTP call under the authentication base with JSON bodies, the bearer token (when there
// is one) and the service's cookies. A call never throws for an answer of the service; a failed
// answer comes back as an error record for the caller to read.

import type { TokenStore } from "./token-store";
import type { AuthError, AuthResult, LinkedAccount, SessionRecord, SocialProvider } from "./types";

/** The response header that delivers a new session token. */
export const TOKEN_HEADER = "set-auth-token";

/** Calls after whose success the live session state is fetched again, this long later. */
const SESSION_CHANGING_PATHS = new Set([
  "/sign-in/email",
  "/sign-up/email",
  "/sign-out",
  "/delete-user",
  "/change-email",
]);
export const SESSION_SIGNAL_DELAY_MS = 10;

/** Calls whose success signs a person in; their answer names the person. */
const SIGN_IN_PATHS = new Set(["/sign-in/email", "/sign-up/email"]);

/** Paths that are POST even when nothing is sent. */
const ALWAYS_POST = new Set(["/sign-out", "/delete-user"]);

export interface AuthClientOptions {
  /** SERVER_URL. */
  serverUrl: string;
  tokens: TokenStore;
  /** Desktop mode; decides the verification callback. */
  isDesktop(): boolean;
  /** The interface's own origin, for absolute addresses of its pages outside the shell. */
  origin(): string;
  /** Moves the interface window to another address. */
  redirect(url: string): void;
  /**
   * Told the id of the person an e-mail sign-in or sign-up signed in, before that call resolves
   * (so that the device can drop another person's data before any screen reads it). Its
   * failure does not fail the sign-in.
   */
  onSignedIn?(userId: string): Promise<void> | void;
  fetch?: typeof fetch;
}

/** SERVER_URL without trailing slashes. */
export function serverBase(serverUrl: string): string {
  return serverUrl.replace(/\/+$/, "");
}

/**
 * The authentication base: SERVER_URL without trailing slashes followed by `/api/auth`, or
 * SERVER_URL itself, unchanged, when it has a path other than the root.
 */
export function authBase(serverUrl: string): string {
  // A path of slashes alone is the root.
  if (new URL(serverUrl).pathname.replace(/\/+$/, "") !== "") return serverUrl;
  return `${serverBase(serverUrl)}/api/auth`;
}

/** Query text: text members as they are, other values as JSON text, spaces as `%20`. */
export function encodeQuery(query: Record<string, unknown>): string {
  const params = new URLSearchParams();
  for (const [name, value] of Object.entries(query)) {
    if (value === undefined) continue;
    params.append(name, typeof value === "string" ? value : JSON.stringify(value));
  }
  // A literal plus sign is already `%2B`; every `+` left stands for a space.
  return params.toString().replace(/\+/g, "%20");
}

export interface RequestOptions {
  /** The table's method; by default POST when `body` has a member, GET otherwise. */
  method?: "GET" | "POST";
  body?: Record<string, unknown>;
  query?: Record<string, unknown>;
}

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

async function readJson(response: Response): Promise<unknown> {
  let text: string;
  try {
    text = await response.text();
  } catch {
    return null;
  }
  if (text === "") return null;
  try {
    return JSON.parse(text);
  } catch {
    return null;
  }
}

export type AuthClient = ReturnType<typeof createAuthClient>;

export function createAuthClient(options: AuthClientOptions) {
  const base = authBase(options.serverUrl);
  const fetchImpl = options.fetch ?? ((input, init) => globalThis.fetch(input, init));
  const sessionListeners = new Set<() => void>();

  function signalSessionChange(): void {
    setTimeout(() => {
      for (const listener of Array.from(sessionListeners)) listener();
    }, SESSION_SIGNAL_DELAY_MS);
  }

  /** The verification callback of sign-up and of the resend. */
  function verificationCallback(): string {
    return options.isDesktop()
      ? `${serverBase(options.serverUrl)}/verified`
      : new URL("/home", options.origin()).toString();
  }

  async function request<T>(path: string, req: RequestOptions = {}): Promise<AuthResult<T>> {
    const hasMembers = req.body !== undefined && Object.keys(req.body).length > 0;
    const method = req.method ?? (ALWAYS_POST.has(path) || hasMembers ? "POST" : "GET");
    const query = req.query ? encodeQuery(req.query) : "";
    const url = `${base}${path}${query ? `?${query}` : ""}`;

    const headers: Record<string, string> = {};
    const token = await options.tokens.read();
    if (token) headers.authorization = `Bearer ${token}`;
    // Inside the shell the token alone carries the session. The webview would keep the service's
    // cookie in memory for the rest of the run, where it would outlive a sign-out that could not
    // reach the service; so no cookie is sent or taken there.
    const credentials: RequestCredentials = options.isDesktop() ? "omit" : "include";
    const init: RequestInit = { method, headers, credentials };
    if (method === "POST") {
      headers["content-type"] = "application/json";
      init.body = JSON.stringify(req.body ?? {});
    }

    const response = await fetchImpl(url, init);
    const value = await readJson(response);

    if (response.status < 200 || response.status > 299) {
      const error: AuthError = {
        ...(isRecord(value) ? value : {}),
        status: response.status,
        statusText: response.statusText,
      };
      return { data: null, error };
    }

    const newToken = response.headers.get(TOKEN_HEADER);
    if (newToken) {
      // The memory copy is kept even when the durable write fails; the store reports that.
      await options.tokens.save(newToken).catch(() => undefined);
    }
    if (SIGN_IN_PATHS.has(path) && options.onSignedIn) {
      const user = isRecord(value) && isRecord(value.user) ? value.user : null;
      if (user && typeof user.id === "string" && user.id !== "") {
        try {
          await options.onSignedIn(user.id);
        } catch {
          // The person is signed in all the same; the guards check the device again.
        }
      }
    }
    if (isRecord(value) && typeof value.url === "string" && value.redirect === true) {
      options.redirect(value.url);
    }
    if (SESSION_CHANGING_PATHS.has(path)) signalSessionChange();
    return { data: value as T, error: null };
  }

  return {
    /** The authentication base every path is under. */
    base,
    request,
    verificationCallback,

    /** Calls `listener` after every call that may have changed who is signed in. */
    onSessionChange(listener: () => void): () => void {
      sessionListeners.add(listener);
      return () => {
        sessionListeners.delete(listener);
      };
    },

    getSession(opts: { disableCookieCache?: boolean } = {}) {
      return request<SessionRecord | null>(
        "/get-session",
        opts.disableCookieCache ? { query: { disableCookieCache: true } } : {},
      );
    },

    refreshSession() {
      return request<SessionRecord | null>("/get-session", { method: "POST" });
    },

    signInEmail(input: { email: string; password: string }) {
      return request<unknown>("/sign-in/email", {
        body: { email: input.email.trim(), password: input.password },
      });
    },

    signUpEmail(input: { name: string; email: string; password: string }) {
      return request<unknown>("/sign-up/email", {
        body: {
          name: input.name.trim(),
          email: input.email.trim(),
          password: input.password,
          callbackURL: verificationCallback(),
        },
      });
    },

    signInSocial(input: { provider: SocialProvider; callbackURL: string }) {
      return request<{ url?: string; redirect?: boolean }>("/sign-in/social", {
        body: { provider: input.provider, callbackURL: input.callbackURL },
      });
    },

    signOut() {
      return request<unknown>("/sign-out");
    },

    sendVerificationEmail(input: { email: string }) {
      return request<unknown>("/send-verification-email", {
        body: { email: input.email, callbackURL: verificationCallback() },
      });
    },

    requestPasswordReset(input: { email: string }) {
      return request<unknown>("/request-password-reset", {
        body: {
          email: input.email.trim(),
          redirectTo: `${serverBase(options.serverUrl)}/reset-password`,
        },
      });
    },

    changeEmail(input: { newEmail: string; callbackURL: string }) {
      return request<unknown>("/change-email", {
        body: { newEmail: input.newEmail, callbackURL: input.callbackURL },
      });
    },

    changePassword(input: { currentPassword: string; newPassword: string }) {
      return request<unknown>("/change-password", {
        body: {
          currentPassword: input.currentPassword,
          newPassword: input.newPassword,
          revokeOtherSessions: true,
        },
      });
    },

    /** `password` only when the person has one; otherwise an empty record is sent. */
    deleteUser(input: { password?: string } = {}) {
      return request<unknown>("/delete-user", {
        body: input.password !== undefined ? { password: input.password } : {},
      });
    },

    listAccounts() {
      return request<LinkedAccount[]>("/list-accounts");
    },

    linkSocial(input: { provider: SocialProvider; callbackURL: string; errorCallbackURL: string }) {
      return request<{ url?: string; redirect?: boolean }>("/link-social", {
        body: {
          provider: input.provider,
          callbackURL: input.callbackURL,
          errorCallbackURL: input.errorCallbackURL,
        },
      });
    },

    unlinkAccount(input: { providerId: string }) {
      return request<unknown>("/unlink-account", { body: { providerId: input.providerId } });
    },
  };
}
