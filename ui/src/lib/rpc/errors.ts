// Failures of procedure calls that reached the service.

/** Code, HTTP status and default message, in table order (the first row of a status names it). */
export const statusTable = [
  ["BAD_REQUEST", 400, "Bad Request"],
  ["UNAUTHORIZED", 401, "Unauthorized"],
  ["FORBIDDEN", 403, "Forbidden"],
  ["NOT_FOUND", 404, "Not Found"],
  ["METHOD_NOT_SUPPORTED", 405, "Method Not Supported"],
  ["NOT_ACCEPTABLE", 406, "Not Acceptable"],
  ["TIMEOUT", 408, "Request Timeout"],
  ["CONFLICT", 409, "Conflict"],
  ["PRECONDITION_FAILED", 412, "Precondition Failed"],
  ["PAYLOAD_TOO_LARGE", 413, "Payload Too Large"],
  ["UNSUPPORTED_MEDIA_TYPE", 415, "Unsupported Media Type"],
  ["UNPROCESSABLE_CONTENT", 422, "Unprocessable Content"],
  ["TOO_MANY_REQUESTS", 429, "Too Many Requests"],
  ["CLIENT_CLOSED_REQUEST", 499, "Client Closed Request"],
  ["INTERNAL_SERVER_ERROR", 500, "Internal Server Error"],
  ["NOT_IMPLEMENTED", 501, "Not Implemented"],
  ["BAD_GATEWAY", 502, "Bad Gateway"],
  ["SERVICE_UNAVAILABLE", 503, "Service Unavailable"],
  ["GATEWAY_TIMEOUT", 504, "Gateway Timeout"],
] as const;

export type KnownErrorCode = (typeof statusTable)[number][0] | "MALFORMED_ERROR_RESPONSE";
/** Upper-case error code; the service may declare codes of its own. */
export type RpcErrorCode = KnownErrorCode | (string & {});

export const MALFORMED_ERROR_RESPONSE = "MALFORMED_ERROR_RESPONSE";

/** The code that names a bare HTTP status. */
export function codeForStatus(status: number): KnownErrorCode {
  return statusTable.find((row) => row[1] === status)?.[0] ?? MALFORMED_ERROR_RESPONSE;
}

/** The table's default message for a code, else the code itself. */
export function defaultMessage(code: string): string {
  return statusTable.find((row) => row[0] === code)?.[2] ?? code;
}

export interface RpcErrorFields {
  defined: boolean;
  code: RpcErrorCode;
  status: number;
  message: string;
  data?: unknown;
}

/** The failure of a call that reached the service. */
export class RpcError extends Error {
  override name = "RpcError";
  readonly defined: boolean;
  readonly code: RpcErrorCode;
  readonly status: number;
  readonly data: unknown;

  constructor(fields: RpcErrorFields) {
    super(fields.message === "" ? defaultMessage(fields.code) : fields.message);
    this.defined = fields.defined;
    this.code = fields.code;
    this.status = fields.status;
    this.data = fields.data;
  }

  /** The record form of the error (`defined`, `code`, `status`, `message`, `data`). */
  toJSON(): RpcErrorFields {
    return {
      defined: this.defined,
      code: this.code,
      status: this.status,
      message: this.message,
      data: this.data,
    };
  }
}

export function isRpcError(error: unknown): error is RpcError {
  return error instanceof RpcError;
}

/** What a failure built from a bare HTTP answer carries in `data`. */
export interface HttpFailureData {
  status: number;
  headers: Record<string, string>;
  body: unknown;
}

const errorMembers = new Set(["defined", "code", "status", "message", "data"]);

/**
 * Takes a decoded failure body as an RPC error only when it has exactly the record shape:
 * no members beyond the five, a boolean `defined`, a string `code`, a numeric `status` outside
 * 200..399 and a string `message`.
 */
export function asErrorRecord(value: unknown): RpcErrorFields | null {
  if (typeof value !== "object" || value === null || Array.isArray(value)) return null;
  const proto = Object.getPrototypeOf(value);
  if (proto !== Object.prototype && proto !== null) return null;
  const record = value as Record<string, unknown>;
  if (!Object.keys(record).every((key) => errorMembers.has(key))) return null;
  const { defined, code, status, message } = record;
  if (typeof defined !== "boolean" || typeof code !== "string" || typeof message !== "string") {
    return null;
  }
  if (typeof status !== "number" || Number.isNaN(status) || (status >= 200 && status <= 399)) {
    return null;
  }
  return { defined, code, status, message, data: record.data };
}

/** The failure built from the HTTP status when the body is no error record. */
export function errorFromStatus(status: number, headers: Headers, body: unknown): RpcError {
  const code = codeForStatus(status);
  const data: HttpFailureData = { status, headers: Object.fromEntries(headers), body };
  return new RpcError({ defined: false, code, status, message: defaultMessage(code), data });
}

/** The message for a body that the content type says is JSON but is not. */
export const UNPARSABLE_BODY_MESSAGE =
  "Cannot parse response body, please check the response body and content-type.";
/** The message for a body that is not a valid value envelope. */
export const INVALID_RESPONSE_MESSAGE = "Invalid RPC response format.";

/** A failure to read an answer: unparsable JSON or an invalid envelope (kept as `cause`). */
export class ResponseFormatError extends Error {
  override name = "ResponseFormatError";
}

/**
 * Whether a failure is a cancellation (an aborted request). Cancellations are never RPC
 * errors and are not shown to the user.
 */
export function isCancellation(error: unknown, signal?: AbortSignal): boolean {
  if (signal?.aborted && error === signal.reason) return true;
  return (
    typeof error === "object" &&
    error !== null &&
    "name" in error &&
    (error as { name: unknown }).name === "AbortError"
  );
}

/**
 * The text key a person is shown for a failed call: one text per kind of error record (by its
 * code), one for a call that got no answer at all, and one for an answer that could not be
 * read. The platform's and the service's own wording (engine texts such as "Load failed", or
 * the service's English `message`) is never shown.
 */
export type ErrorTextKey =
  | "web:actions.errors.network"
  | "web:actions.errors.unauthorized"
  | "web:actions.errors.forbidden"
  | "web:actions.errors.notFound"
  | "web:actions.errors.conflict"
  | "web:actions.errors.invalid"
  | "web:actions.errors.tooLarge"
  | "web:actions.errors.tooMany"
  | "web:actions.errors.timeout"
  | "web:actions.errors.unavailable"
  | "web:actions.errors.server";

const codeTexts: Record<KnownErrorCode, ErrorTextKey> = {
  BAD_REQUEST: "web:actions.errors.invalid",
  UNAUTHORIZED: "web:actions.errors.unauthorized",
  FORBIDDEN: "web:actions.errors.forbidden",
  NOT_FOUND: "web:actions.errors.notFound",
  METHOD_NOT_SUPPORTED: "web:actions.errors.server",
  NOT_ACCEPTABLE: "web:actions.errors.invalid",
  TIMEOUT: "web:actions.errors.timeout",
  CONFLICT: "web:actions.errors.conflict",
  PRECONDITION_FAILED: "web:actions.errors.conflict",
  PAYLOAD_TOO_LARGE: "web:actions.errors.tooLarge",
  UNSUPPORTED_MEDIA_TYPE: "web:actions.errors.invalid",
  UNPROCESSABLE_CONTENT: "web:actions.errors.invalid",
  TOO_MANY_REQUESTS: "web:actions.errors.tooMany",
  CLIENT_CLOSED_REQUEST: "web:actions.errors.timeout",
  INTERNAL_SERVER_ERROR: "web:actions.errors.server",
  NOT_IMPLEMENTED: "web:actions.errors.server",
  BAD_GATEWAY: "web:actions.errors.unavailable",
  SERVICE_UNAVAILABLE: "web:actions.errors.unavailable",
  GATEWAY_TIMEOUT: "web:actions.errors.timeout",
  MALFORMED_ERROR_RESPONSE: "web:actions.errors.server",
};

/**
 * The text key for `error`: an RPC error by its code (a code of the service's own by its HTTP
 * status, else the generic server text); an unreadable answer as a server failure; anything
 * else (the platform's failure before any answer, a `TypeError` from fetch) as no connection.
 */
export function errorTextKey(error: unknown): ErrorTextKey {
  if (isRpcError(error)) {
    if (Object.hasOwn(codeTexts, error.code)) return codeTexts[error.code as KnownErrorCode];
    return codeTexts[codeForStatus(error.status)];
  }
  if (error instanceof ResponseFormatError) return "web:actions.errors.server";
  return "web:actions.errors.network";
}
