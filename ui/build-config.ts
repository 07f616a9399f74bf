// Build-time values baked into the interface. Both the build (vite.config.ts) and the unit
// tests (vitest.config.ts) define the same globals through this helper.

export const configNames = [
  "SERVER_URL",
  "WEB_APP_URL",
  "STUDIO_URL",
  "PLAY_STORE_URL",
  "STAGE",
  "CRASH_REPORT_DSN",
] as const;

export type RawConfig = Record<(typeof configNames)[number], string>;

export function buildTimeDefines(
  env: Record<string, string | undefined>,
  version: string,
): Record<string, string> {
  const raw = Object.fromEntries(configNames.map((name) => [name, env[name] ?? ""])) as RawConfig;
  return {
    __VANTORO_CONFIG__: JSON.stringify(raw),
    __VANTORO_VERSION__: JSON.stringify(version),
  };
}
