// Crash reporting: on only when CRASH_REPORT_DSN is configured. Keeps the reporting client's
// standard browser behaviour (uncaught errors, unhandled rejections, breadcrumbs).
import * as CrashClient from "@sentry/browser";
import type { Config } from "./config";

export interface ReporterHost {
  /** Desktop mode. */
  readonly desktop: boolean;
  /** The shell's platform name (`linux`, `windows`, `macos`); ignored outside the shell. */
  readonly platform: string | null;
  readonly version: string;
}

let started = false;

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
  CrashClient.init({ ...clientOptions, initialScope: { tags: { app: appTag } } });
  started = true;
  return true;
}

/** Whether the crash reporter runs in this page. */
export function crashReporterStarted(): boolean {
  return started;
}

/** Sends an error to the crash reporter; does nothing when it is off. */
export function captureError(error: unknown): void {
  if (started) CrashClient.captureException(error);
}
