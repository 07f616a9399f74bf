// Crash reporting: on only when CRASH_REPORT_DSN is configured. Keeps the reporting client's
// standard browser behaviour (uncaught errors, unhandled rejections, breadcrumbs). The client is
// a chunk of its own, loaded when reporting starts, so it never delays the first paint and is
// never loaded at all when reporting is off.
import type * as CrashClient from "@sentry/browser";
import type { Config } from "./config";

type LoadedClient = typeof import("./crash-client");

export interface ReporterHost {
  /** Desktop mode. */
  readonly desktop: boolean;
  /** The shell's platform name (`linux`, `windows`, `macos`); ignored outside the shell. */
  readonly platform: string | null;
  readonly version: string;
}

let started = false;
let client: Promise<LoadedClient | null> = Promise.resolve(null);

/** The reporter's settings for this configuration and host, or null when reporting is off. */
export function crashReporterOptions(
  config: Pick<Config, "CRASH_REPORT_DSN" | "STAGE">,
  host: ReporterHost,
): (CrashClient.BrowserOptions & { appTag: string }) | null {
  if (!config.CRASH_REPORT_DSN) return null;
  const platform = host.desktop ? (host.platform ?? "desktop") : null;
  return {
    dsn: config.CRASH_REPORT_DSN,
    environment: config.STAGE ?? "production",
    release: platform ? `vantoro-${platform}@${host.version}` : undefined,
    tracesSampleRate: 0,
    // No personal data: no user details, inferred IP address, cookies or headers.
    dataCollection: { userInfo: false, cookies: false, httpHeaders: false },
    appTag: platform ?? "web",
  };
}

/** Starts the crash reporter when CRASH_REPORT_DSN is set; returns whether it started. */
export function startCrashReporter(
  config: Pick<Config, "CRASH_REPORT_DSN" | "STAGE">,
  host: ReporterHost,
): boolean {
  const options = crashReporterOptions(config, host);
  if (!options || started) return started;
  const { appTag, ...clientOptions } = options;
  started = true;
  client = import("./crash-client").then(
    (loaded) => {
      loaded.init({ ...clientOptions, initialScope: { tags: { app: appTag } } });
      return loaded;
    },
    (error: unknown) => {
      // A reporter that cannot load must not take the page with it.
      console.error("The crash reporter could not load", error);
      return null;
    },
  );
  return true;
}

/** Settles once the reporting client has loaded and started (at once when reporting is off). */
export async function crashReporterReady(): Promise<void> {
  await client;
}

/** Whether the crash reporter runs in this page. */
export function crashReporterStarted(): boolean {
  return started;
}

/** Sends an error to the crash reporter (once its client has loaded); does nothing when it is off. */
export function captureError(error: unknown): void {
  if (started) void client.then((loaded) => loaded?.captureException(error));
}
