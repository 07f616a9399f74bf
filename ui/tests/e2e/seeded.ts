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
  chapters: number;
}

/** A published work with its chapter count. */
export function seededWork(dataDir: string): SeededWork {
  const rows = sqlite(
    findDatabase(dataDir),
    "SELECT w.id AS id, w.title AS title, (SELECT count(*) FROM chapters c WHERE c.work_id = w.id)" +
      " AS chapters FROM works w WHERE w.status = 'published' ORDER BY w.id LIMIT 1",
  ) as SeededWork[];
  const work = rows[0];
  if (!work) throw new Error("the service seeded no published work");
  return work;
}
