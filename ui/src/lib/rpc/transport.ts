// Sends procedure calls over HTTP: always a POST of the value envelope to
// `<SERVER_URL>/rpc/<namespace>/<procedure>`, and turns the answer into a result or a failure.

import { decodeEnvelope, encodeEnvelope } from "./envelope";
import {
  asErrorRecord,
  errorFromStatus,
  INVALID_RESPONSE_MESSAGE,
  ResponseFormatError,
  RpcError,
  UNPARSABLE_BODY_MESSAGE,
} from "./errors";

/** The segments of a procedure's name: `["catalog", "getWork"]` for `catalog.getWork`. */
export type ProcedurePath = readonly string[];

export interface CallOptions {
  /** Aborts the request; the call then fails with the abort reason, never an RPC error. */
  signal?: AbortSignal;
}

/** Yields the session token, or null when there is none. */
export type TokenReader = () => Promise<string | null> | string | null;

export interface TransportOptions {
  /** The service's base address (SERVER_URL); procedures live under `/rpc` below it. */
  baseUrl: string;
  getToken: TokenReader;
  /** Marks every request keep-alive, so it completes after the page that sent it is gone. */
  keepAlive?: boolean;
  /** The fetch to use; the global one by default. */
  fetch?: typeof fetch;
}

export interface Transport {
  readonly keepAlive: boolean;
  /** The address procedures are sent under, e.g. `http://127.0.0.1:8787/rpc`. */
  readonly procedureBase: string;
  /**
   * Calls a procedure. `input` undefined means no input (the body `{}`); an empty record is
   * a different input (`{"json":{}}`). Resolves to the decoded result; rejects with an
   * `RpcError` (the service answered with a failure), a `ResponseFormatError` (the answer
   * could not be read) or the platform's own error (no answer, or cancellation).
   */
  call<TResult = unknown>(
    path: ProcedurePath,
    input?: unknown,
    options?: CallOptions,
  ): Promise<TResult>;
}

/** `<SERVER_URL>/rpc`, without a doubled slash when the address ends with one. */
export function procedureBase(baseUrl: string): string {
  return `${baseUrl.replace(/\/+$/, "")}/rpc`;
}

/** The address of a procedure: each segment percent-encoded as a URI component. */
export function procedureUrl(base: string, path: ProcedurePath): string {
  const trimmed = base.endsWith("/") ? base.slice(0, -1) : base;
  return trimmed + path.map((segment) => `/${encodeURIComponent(segment)}`).join("");
}

interface ReadBody {
  value: unknown;
  /** True when the body was JSON text (or empty) and is therefore a value envelope. */
  envelope: boolean;
}

async function readBody(response: Response): Promise<ReadBody> {
  const type = response.headers.get("content-type");
  if (type === null || type.toLowerCase().startsWith("application/json")) {
    const text = await response.text();
    if (text === "") return { value: undefined, envelope: true };
    try {
      return { value: JSON.parse(text), envelope: true };
    } catch (cause) {
      throw new ResponseFormatError(UNPARSABLE_BODY_MESSAGE, { cause });
    }
  }
  const lower = type.toLowerCase();
  if (lower.startsWith("text/")) return { value: await response.text(), envelope: false };
  if (
    lower.startsWith("multipart/form-data") ||
    lower.startsWith("application/x-www-form-urlencoded")
  ) {
    return { value: await response.formData(), envelope: false };
  }
  return { value: await response.blob(), envelope: false };
}

export function createTransport(options: TransportOptions): Transport {
  const base = procedureBase(options.baseUrl);
  const keepAlive = options.keepAlive ?? false;
  const fetchImpl = options.fetch ?? ((input, init) => globalThis.fetch(input, init));

  async function call<TResult>(
    path: ProcedurePath,
    input?: unknown,
    callOptions?: CallOptions,
  ): Promise<TResult> {
    const token = await options.getToken();
    const headers: Record<string, string> = { "content-type": "application/json" };
    if (token) headers.authorization = `Bearer ${token}`;
    const init: RequestInit = {
      method: "POST",
      headers,
      body: JSON.stringify(encodeEnvelope(input)),
      credentials: "include",
      redirect: "manual",
      keepalive: keepAlive,
    };
    if (callOptions?.signal) init.signal = callOptions.signal;

    const response = await fetchImpl(procedureUrl(base, path), init);

    // A redirect is never followed. Browsers hand it over as an opaque answer with status 0;
    // other runtimes show the 3xx itself. Both end the call as a failure with status 0.
    const redirect =
      response.type === "opaqueredirect" || (response.status >= 300 && response.status <= 399);
    const status = redirect ? 0 : response.status;
    const body: ReadBody = redirect
      ? { value: undefined, envelope: true }
      : await readBody(response);

    let value = body.value;
    if (body.envelope) {
      try {
        value = decodeEnvelope(body.value);
      } catch (cause) {
        throw new ResponseFormatError(INVALID_RESPONSE_MESSAGE, { cause });
      }
    }

    if (status >= 200 && status <= 299) return value as TResult;
    const record = asErrorRecord(value);
    if (record) throw new RpcError(record);
    throw errorFromStatus(status, response.headers, value);
  }

  return { keepAlive, procedureBase: base, call };
}
