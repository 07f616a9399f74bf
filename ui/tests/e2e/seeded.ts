// Reads what the reference service seeded, straight from its database (read-only), so that the
// tests compare what the browser receives with what the service stores.

import { execFileSync } from "node:child_process";
import { readdirSync } from "node:fs";
import { join } from "node:path";

function sqlite(file: string, sql: string): unknown[] {
  const out = execFileSync("sqlite3", ["-readonly", "-json", file, sql], { encoding: "utf8" });
  return out.trim() === "" ? [] : (JSON.parse(out) as unknown[]);
}

/** The service's database file in its data folder: the one file holding a works table. */
export function findDatabase(dataDir: string): string {
  const files = readdirSync(dataDir, { recursive: true, withFileTypes: true })
    .filter((entry) => entry.isFile() && !/-(wal|shm|journal)$/.test(entry.name))
    .map((entry) => join(entry.parentPath, entry.name));
  for (const file of files) {
    try {
      sqlite(file, "SELECT 1 FROM works LIMIT 1");
      return file;
    } catch {
      // not a database with works
    }
  }
  throw new Error(`no database with works in ${dataDir}`);
}

export interface SeededWork {
  id: string;
  title: string;
  /** Chapter ids in reading order. */
  chapterIds: string[];
}

/** The first published work, with its chapters in reading order. */
export function seededWork(dataDir: string): SeededWork {
  const file = findDatabase(dataDir);
  const works = sqlite(
    file,
    "SELECT id, title FROM works WHERE status = 'published' ORDER BY id LIMIT 1",
  ) as { id: string; title: string }[];
  const work = works[0];
  if (!work) throw new Error("the service seeded no published work");
  if (!/^[\w-]+$/.test(work.id)) throw new Error(`unexpected work id ${work.id}`);
  const chapters = sqlite(
    file,
    `SELECT id FROM chapters WHERE work_id = '${work.id}' ORDER BY position`,
  ) as { id: string }[];
  return { ...work, chapterIds: chapters.map((c) => c.id) };
}
