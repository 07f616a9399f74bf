// Process helpers shared by the desktop tests and the start-up benchmark: a launcher script
// that WebDriver starts in place of the real binary (it records the process id and the exec
// time, points the per-user folders at a private directory, then execs the binary), and
// process-tree memory readings from /proc.
import { chmodSync, existsSync, mkdirSync, readdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";

/**
 * @typedef {object} Launcher
 * @property {string} path executable script to hand to the driver as the binary
 * @property {string} pidFile written with the process id just before exec
 * @property {string} execTimeFile written with the wall-clock exec time (ns since the epoch)
 */

/** @param {string} s */
const shellQuote = (s) => `'${s.replaceAll("'", `'\\''`)}'`;

/**
 * Writes a launcher script into `dir` for `binary`. The launched program sees the given
 * environment additions; its argv is whatever the driver passes.
 * @param {string} dir
 * @param {string} binary
 * @param {Record<string, string>} env
 * @returns {Launcher}
 */
export function writeLauncher(dir, binary, env) {
  mkdirSync(dir, { recursive: true });
  const pidFile = join(dir, "launched.pid");
  const execTimeFile = join(dir, "launched.exec-ns");
  const exports = Object.entries(env)
    .map(([k, v]) => `export ${k}=${shellQuote(v)}`)
    .join("\n");
  const path = join(dir, "launch.sh");
  writeFileSync(
    path,
    `#!/bin/sh\n${exports}\necho $$ > ${shellQuote(pidFile)}\ndate +%s%N > ${shellQuote(execTimeFile)}\nexec ${shellQuote(binary)} "$@"\n`,
  );
  chmodSync(path, 0o755);
  return { path, pidFile, execTimeFile };
}

/**
 * Waits for a file to exist and hold a non-empty first line; returns that line.
 * @param {string} file
 * @param {number} timeoutMs
 * @returns {Promise<string>}
 */
export async function waitForLine(file, timeoutMs = 10_000) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    if (existsSync(file)) {
      const line = readFileSync(file, "utf8").split("\n")[0]?.trim();
      if (line) return line;
    }
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${file}`);
    await sleep(25);
  }
}

/** @param {number} ms */
export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

/** @param {number} pid */
export function isAlive(pid) {
  try {
    process.kill(pid, 0);
  } catch {
    return false;
  }
  // A zombie has exited; it only waits for its parent to collect it.
  try {
    const stat = readFileSync(`/proc/${pid}/stat`, "utf8");
    return statState(stat) !== "Z";
  } catch {
    return false;
  }
}

/** @param {string} stat contents of /proc/<pid>/stat */
function statState(stat) {
  return stat.slice(stat.lastIndexOf(")") + 2).split(" ")[0];
}

/**
 * Waits until the process has exited; returns false on timeout.
 * @param {number} pid
 * @param {number} timeoutMs
 */
export async function waitForExit(pid, timeoutMs) {
  const deadline = Date.now() + timeoutMs;
  while (isAlive(pid)) {
    if (Date.now() > deadline) return false;
    await sleep(50);
  }
  return true;
}

/**
 * The given process and all its live descendants.
 * @param {number} root
 * @returns {number[]}
 */
export function processTree(root) {
  /** @type {Map<number, number[]>} */
  const children = new Map();
  for (const name of readdirSync("/proc")) {
    if (!/^\d+$/.test(name)) continue;
    let stat;
    try {
      stat = readFileSync(`/proc/${name}/stat`, "utf8");
    } catch {
      continue; // exited while listing
    }
    if (statState(stat) === "Z") continue;
    const ppid = Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]);
    const list = children.get(ppid) ?? [];
    list.push(Number(name));
    children.set(ppid, list);
  }
  const tree = [root];
  for (let i = 0; i < tree.length; i++) {
    tree.push(...(children.get(/** @type {number} */ (tree[i])) ?? []));
  }
  return tree.filter((pid) => isAlive(pid));
}

/**
 * Proportional set size of one process in kB, from smaps_rollup.
 * @param {number} pid
 */
export function pssKb(pid) {
  const text = readFileSync(`/proc/${pid}/smaps_rollup`, "utf8");
  const match = /^Pss:\s+(\d+) kB/m.exec(text);
  if (!match) throw new Error(`no Pss line for process ${pid}`);
  return Number(match[1]);
}

/**
 * PSS of a process and all its descendants, in kB, with the command name of each.
 * @param {number} root
 * @returns {{ totalKb: number, processes: { pid: number, name: string, pssKb: number }[] }}
 */
export function treePss(root) {
  const processes = [];
  for (const pid of processTree(root)) {
    try {
      const name = readFileSync(`/proc/${pid}/comm`, "utf8").trim();
      processes.push({ pid, name, pssKb: pssKb(pid) });
    } catch {
      // exited between listing and reading
    }
  }
  return { totalKb: processes.reduce((sum, p) => sum + p.pssKb, 0), processes };
}
