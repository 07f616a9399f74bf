import { osInfo } from "./bridge";

/**
 * The platform name the shell reports (`linux`, `windows`, `macos`), or null outside the
 * desktop shell.
 */
export function platformName(): string | null {
  return osInfo()?.platform ?? null;
}
