// The test run's keyring (the Secret Service that keeps the session token). A test can make it
// stop answering, as a hung or vanished keyring does, and then bring it back on the same data.
// scripts/test-desktop.sh names the keyring running now in a PID file and stops that one at the
// end.
import { execFileSync, spawn } from "node:child_process";
import { openSync, readFileSync, writeFileSync } from "node:fs";
import { isAlive, sleep, waitForExit } from "./launch.mjs";

function setting(name: string): string {
  const value = process.env[name];
  if (!value) throw new Error(`${name} is not set: run the desktop tests through scripts/test-desktop.sh`);
  return value;
}

const keyringPid = () => Number(readFileSync(setting("DESKTOP_KEYRING_PIDFILE"), "utf8").trim());

/** Whether some process owns the Secret Service's name on the session bus. */
function secretServiceOwned(): boolean {
  try {
    const reply = execFileSync(
      "dbus-send",
      [
        "--session",
        "--print-reply",
        "--dest=org.freedesktop.DBus",
        "/org/freedesktop/DBus",
        "org.freedesktop.DBus.NameHasOwner",
        "string:org.freedesktop.secrets",
      ],
      { encoding: "utf8", timeout: 5_000 },
    );
    return reply.includes("boolean true");
  } catch {
    return false;
  }
}

let frozen = false;

/**
 * Freezes the keyring: it keeps its name on the bus (so nothing starts another keyring in its
 * place) but answers nothing, so every call to it fails by time-out.
 */
export function freezeKeyring(): void {
  process.kill(keyringPid(), "SIGSTOP");
  frozen = true;
}

/**
 * Replaces the frozen keyring with a new one on the same data and password, so that what the
 * frozen one was asked meanwhile is never done; returns once the Secret Service answers again.
 * Does nothing when the keyring is not frozen.
 */
export async function restartKeyring(): Promise<void> {
  if (!frozen) return;
  const old = keyringPid();
  if (isAlive(old)) {
    process.kill(old, "SIGKILL");
    await waitForExit(old, 10_000);
  }
  const deadline = Date.now() + 10_000;
  while (secretServiceOwned()) {
    if (Date.now() > deadline) throw new Error("the stopped keyring still owns the Secret Service");
    await sleep(100);
  }
  const log = openSync(setting("DESKTOP_KEYRING_LOG"), "a");
  const child = spawn("gnome-keyring-daemon", ["--foreground", "--unlock", "--components=secrets"], {
    env: { ...process.env, XDG_DATA_HOME: setting("DESKTOP_KEYRING_DATA") },
    stdio: ["pipe", log, log],
    detached: true,
  });
  if (child.pid === undefined) throw new Error("the keyring could not be started");
  child.stdin?.end(readFileSync(setting("DESKTOP_KEYRING_PASSWORD_FILE")));
  writeFileSync(setting("DESKTOP_KEYRING_PIDFILE"), `${child.pid}\n`);
  child.unref();
  frozen = false;
  const up = Date.now() + 15_000;
  while (!secretServiceOwned()) {
    if (!isAlive(child.pid)) throw new Error("the keyring exited while starting");
    if (Date.now() > up) throw new Error("the keyring did not come back");
    await sleep(100);
  }
}
