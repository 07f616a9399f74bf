// The interface's build-time configuration. The raw values are baked in by the build
// (see build-config.ts) and validated once, when this module loads: an invalid value stops
// module loading, so nothing renders, and the console names what is wrong. Checked by hand
// rather than with a schema library: this module is part of every screen's first load.

declare const __VANTORO_CONFIG__: Record<string, unknown>;
declare const __VANTORO_VERSION__: string;

export interface Config {
  /** The service's API base address. */
  readonly SERVER_URL: string;
  readonly WEB_APP_URL?: string;
  readonly STUDIO_URL?: string;
  readonly PLAY_STORE_URL?: string;
  readonly STAGE?: string;
  readonly CRASH_REPORT_DSN?: string;
}

/** The interface's version, the same as the executable's. */
export const appVersion: string = __VANTORO_VERSION__;

type Check = (value: unknown) => string | null;

// An http or https address, as the values are used: requests and links opened in a browser.
const webAddress: Check = (value) => {
  if (typeof value !== "string") return "expected an http or https address";
  try {
    const url = new URL(value);
    return url.protocol === "http:" || url.protocol === "https:"
      ? null
      : "expected an http or https address";
  } catch {
    return "expected an http or https address";
  }
};
const text: Check = (value) => (typeof value === "string" ? null : "expected text");

const CHECKS = {
  SERVER_URL: webAddress,
  WEB_APP_URL: webAddress,
  STUDIO_URL: webAddress,
  PLAY_STORE_URL: webAddress,
  STAGE: text,
  CRASH_REPORT_DSN: text,
} as const;

export class ConfigError extends Error {
  /** Names of the values that failed validation, in declaration order. */
  readonly invalid: readonly string[];

  constructor(problems: ReadonlyArray<{ name: string; reason: string }>) {
    super(`Invalid configuration: ${problems.map((p) => `${p.name} (${p.reason})`).join(", ")}`);
    this.name = "ConfigError";
    this.invalid = problems.map((p) => p.name);
  }
}

/** Validates raw build-time values; throws a ConfigError naming every invalid value. */
export function parseConfig(raw: Record<string, unknown>): Config {
  const problems: { name: string; reason: string }[] = [];
  const config: Record<string, string> = {};
  for (const [name, check] of Object.entries(CHECKS)) {
    const value = raw[name];
    // An empty string counts as absent.
    if (value === undefined || value === null || value === "") {
      if (name === "SERVER_URL") problems.push({ name, reason: "required" });
      continue;
    }
    const reason = check(value);
    if (reason) problems.push({ name, reason });
    else config[name] = value as string;
  }
  if (problems.length > 0) throw new ConfigError(problems);
  return Object.freeze(config) as unknown as Config;
}

function loadConfig(): Config {
  try {
    return parseConfig(__VANTORO_CONFIG__);
  } catch (error) {
    console.error(error instanceof Error ? error.message : error);
    throw error;
  }
}

/** The validated configuration, available to every module. */
export const config: Config = loadConfig();
