// The session snapshot: a small durable record of the signed-in person that lets the signed-in
// layout open while offline. The guards write it whenever they admit a signed-in person while
// online and read it only while offline.

import type { SessionUser } from "./types";

export const SNAPSHOT_KEY = "session.snapshot";

export interface SnapshotUser {
  id: string;
  name: string;
  email: string;
  emailVerified: boolean;
  username: string | null;
}

export interface SessionSnapshot {
  user: SnapshotUser;
  /** Username chosen and at least one interest selected. */
  onboarded: boolean;
  /** Milliseconds since the epoch when written. */
  savedAt: number;
}

export interface SnapshotStorage {
  get(key: string): Promise<unknown>;
  set(key: string, value: unknown): Promise<void>;
  delete(key: string): Promise<void>;
}

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

/** The stored value as a snapshot, or null when it is absent or not shaped like one. */
export function parseSnapshot(value: unknown): SessionSnapshot | null {
  if (!isRecord(value) || !isRecord(value.user)) return null;
  const { user, onboarded, savedAt } = value;
  if (typeof user.id !== "string" || user.id === "") return null;
  if (typeof onboarded !== "boolean" || typeof savedAt !== "number") return null;
  return {
    user: {
      id: user.id,
      name: typeof user.name === "string" ? user.name : "",
      email: typeof user.email === "string" ? user.email : "",
      emailVerified: user.emailVerified === true,
      username: typeof user.username === "string" && user.username !== "" ? user.username : null,
    },
    onboarded,
    savedAt,
  };
}

export function createSnapshotStore(storage: SnapshotStorage, now: () => number = Date.now) {
  return {
    /** The stored snapshot; null when there is none or it cannot be read. */
    async read(): Promise<SessionSnapshot | null> {
      try {
        return parseSnapshot(await storage.get(SNAPSHOT_KEY));
      } catch {
        return null;
      }
    },

    /** Stores the snapshot of `user`, stamped with the current time. */
    async write(user: SessionUser | SnapshotUser, onboarded: boolean): Promise<void> {
      const snapshot: SessionSnapshot = {
        user: {
          id: user.id,
          name: user.name,
          email: user.email,
          emailVerified: user.emailVerified,
          username: user.username ?? null,
        },
        onboarded,
        savedAt: now(),
      };
      await storage.set(SNAPSHOT_KEY, snapshot);
    },

    delete(): Promise<void> {
      return storage.delete(SNAPSHOT_KEY);
    },
  };
}

export type SnapshotStore = ReturnType<typeof createSnapshotStore>;
