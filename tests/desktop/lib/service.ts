// The reference service of a desktop test run: scripts/test-desktop.sh starts it and names the
// running process in a PID file; a test that needs the shell without a service stops it and
// starts it again on the same port and data, and the script stops whichever process the file
// names at the end.
import { spawn } from "node:child_process";
import { openSync, readFileSync, writeFileSync } from "node:fs";
import { connect } from "node:net";
import { type AppRun, press, typeInto, waitForPath } from "./app";
import { isAlive, sleep, waitForExit } from "./launch.mjs";

export const SERVICE_PORT = Number(process.env.TEST_PORT ?? "18787");
export const SERVER = `http://127.0.0.1:${SERVICE_PORT}`;

/** Whether the service answers its session endpoint, asking again for up to `waitMs`. */
export async function serviceUp(waitMs = 0): Promise<boolean> {
  const deadline = Date.now() + waitMs;
  for (;;) {
    try {
      if ((await fetch(`${SERVER}/api/auth/get-session`)).ok) return true;
    } catch {
      // Not listening (yet).
    }
    if (Date.now() >= deadline) return false;
    await sleep(250);
  }
}

/** The reference service's sample account: verified, with a username and interests. */
export const SAMPLE_READER = {
  email: "kofi@example.org",
  password: process.env.VANTORO_SAMPLE_PASSWORD ?? "kofi-reads-stories",
};

/** Signs the sample reader in through the sign-in screen and waits for the home screen. */
export async function signInAsSampleReader(run: AppRun): Promise<void> {
  await run.session.execute(`location.assign("/sign-in")`);
  await waitForPath(run, "/sign-in");
  await typeInto(run.session, "Email", SAMPLE_READER.email);
  await typeInto(run.session, "Password", SAMPLE_READER.password);
  await press(run.session, "button", "Sign in");
  await waitForPath(run, "/home");
}

function setting(name: string): string | undefined {
  return process.env[name] || undefined;
}

/** Whether this run can stop and start the service (the script said how). */
export function serviceControllable(): boolean {
  return ["DESKTOP_SERVICE_BINARY", "DESKTOP_SERVICE_DATA", "DESKTOP_SERVICE_PIDFILE"].every(
    (name) => setting(name) !== undefined,
  );
}

function pidFile(): string {
  const file = setting("DESKTOP_SERVICE_PIDFILE");
  if (!file) throw new Error("DESKTOP_SERVICE_PIDFILE is not set: run through scripts/test-desktop.sh");
  return file;
}

function portOpen(): Promise<boolean> {
  return new Promise((resolve) => {
    const socket = connect({ host: "127.0.0.1", port: SERVICE_PORT });
    socket.once("connect", () => {
      socket.destroy();
      resolve(true);
    });
    socket.once("error", () => resolve(false));
  });
}

/** Stops the running service and waits until its port refuses connections. */
export async function stopService(): Promise<void> {
  const pid = Number(readFileSync(pidFile(), "utf8").trim());
  if (pid > 0 && isAlive(pid)) {
    process.kill(pid, "SIGTERM");
    if (!(await waitForExit(pid, 10_000))) {
      process.kill(pid, "SIGKILL");
      await waitForExit(pid, 5_000);
    }
  }
  const deadline = Date.now() + 10_000;
  while (await portOpen()) {
    if (Date.now() > deadline) throw new Error(`port ${SERVICE_PORT} still open after the service stopped`);
    await sleep(100);
  }
}

/** Starts the service again on the same port and data; returns once it answers. */
export async function startService(): Promise<void> {
  if (await serviceUp()) return;
  const binary = setting("DESKTOP_SERVICE_BINARY");
  const data = setting("DESKTOP_SERVICE_DATA");
  if (!binary || !data) throw new Error("the service's binary and data are not set");
  const logFile = setting("DESKTOP_SERVICE_LOG");
  const out = logFile ? openSync(logFile, "a") : "ignore";
  const child = spawn(binary, ["--port", String(SERVICE_PORT), "--data", data], {
    detached: true,
    stdio: ["ignore", out, out],
  });
  if (child.pid === undefined) throw new Error("the service could not be started");
  writeFileSync(pidFile(), `${child.pid}\n`);
  child.unref();
  const deadline = Date.now() + 30_000;
  while (!(await serviceUp())) {
    if (!isAlive(child.pid)) throw new Error("the service exited while starting");
    if (Date.now() > deadline) throw new Error("the service did not answer after starting again");
    await sleep(100);
  }
}
