// Records the authentication endpoints answer with.

/** The signed-in person as the session endpoint describes them. */
export interface SessionUser {
  id: string;
  name: string;
  email: string;
  emailVerified: boolean;
  /** Picture address; absent or null when there is none. */
  image?: string | null;
  /** Absent or null until the person has chosen one. */
  username?: string | null;
  /** `writer` marks a writer account. */
  accountType: string;
  privateProfile: boolean;
  [member: string]: unknown;
}

/** The service's session; the account screen reads `createdAt`. */
export interface SessionInfo {
  createdAt?: unknown;
  [member: string]: unknown;
}

/** The answer of the session endpoint when somebody is signed in. */
export interface SessionRecord {
  user: SessionUser;
  session: SessionInfo;
  /** Asks the client to refresh the session once. */
  needsRefresh?: boolean;
}

/**
 * The failure of an authentication call that the service answered: its JSON body's members
 * (`code` and `message` when it sends them) plus the answer's status and status text.
 */
export interface AuthError {
  code?: string;
  message?: string;
  status: number;
  statusText: string;
  [member: string]: unknown;
}

/** Either the result of a successful answer or the failure's error record. */
export type AuthResult<T> = { data: T; error: null } | { data: null; error: AuthError };

export type SocialProvider = "google" | "apple";

/** A linked sign-in account of the person (the account screen lists them). */
export interface LinkedAccount {
  providerId: string;
  [member: string]: unknown;
}

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

/** A session answer counts only when it has both `session` and `user`. */
export function asSessionRecord(value: unknown): SessionRecord | null {
  if (!isRecord(value) || !isRecord(value.session) || !isRecord(value.user)) return null;
  return value as unknown as SessionRecord;
}

/** The failure of a cached session read, shaped so the global failure handler can see a 401. */
export class AuthRequestError extends Error {
  override name = "AuthRequestError";
  readonly status: number;
  readonly code: string | undefined;
  readonly record: AuthError;

  constructor(record: AuthError) {
    super(
      typeof record.message === "string" && record.message !== ""
        ? record.message
        : record.statusText || `Status ${record.status}`,
    );
    this.status = record.status;
    this.code = record.code;
    this.record = record;
  }
}
