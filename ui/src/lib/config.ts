// The interface's build-time configuration. The raw values are baked in by the build
// (see build-config.ts) and validated once, when this module loads: an invalid value stops
// module loading, so nothing renders, and the console names what is wrong.
import { z } from "zod";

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

// An empty string counts as absent.
const absentWhenEmpty = (value: unknown) => (value === "" ? undefined : value);
const webAddress = z.url({ protocol: /^https?$/, error: "expected an http or https address" });
const text = z.string({ error: "expected text" }).min(1);

const schema = z.object({
  SERVER_URL: z.preprocess(absentWhenEmpty, webAddress.optional()).refine((v) => v !== undefined, {
    message: "required",
  }),
  WEB_APP_URL: z.preprocess(absentWhenEmpty, webAddress.optional()),
  STUDIO_URL: z.preprocess(absentWhenEmpty, webAddress.optional()),
  PLAY_STORE_URL: z.preprocess(absentWhenEmpty, webAddress.optional()),
  STAGE: z.preprocess(absentWhenEmpty, text.optional()),
  CRASH_REPORT_DSN: z.preprocess(absentWhenEmpty, text.optional()),
});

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
  const result = schema.safeParse(raw);
  if (!result.success) {
    const problems = result.error.issues.map((issue) => ({
      name: String(issue.path[0] ?? "configuration"),
      reason: issue.message,
    }));
    throw new ConfigError(problems);
  }
  const parsed = result.data;
  const config: Config = { SERVER_URL: parsed.SERVER_URL as string };
  for (const name of [
    "WEB_APP_URL",
    "STUDIO_URL",
    "PLAY_STORE_URL",
    "STAGE",
    "CRASH_REPORT_DSN",
  ] as const) {
    const value = parsed[name];
    if (value !== undefined) Object.assign(config, { [name]: value });
  }
  return Object.freeze(config);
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
