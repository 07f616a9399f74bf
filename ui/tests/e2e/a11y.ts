// Accessibility check for the end-to-end tests: runs axe-core inside the page and fails with a
// readable list of every serious or critical violation (rule, impact, element, what was found).
//
//   await expectAccessible(page, "sign-in, dark, ar");
//
// Every screen a feature adds belongs in accessibility.test.ts, in light and dark, English and
// Arabic.

import { readFileSync } from "node:fs";
import { createRequire } from "node:module";
import type { Page } from "playwright-core";

const axeSource = readFileSync(
  createRequire(import.meta.url).resolve("axe-core/axe.min.js"),
  "utf8",
);

export interface Violation {
  rule: string;
  impact: string;
  help: string;
  /** One entry per failing element: its selector and what the rule found there. */
  nodes: { target: string; found: string }[];
}

export interface CheckOptions {
  /** Selectors of parts of the page to leave out (for a part another check covers). */
  exclude?: string[];
  /** Impacts that fail the check; serious and critical unless given. */
  impacts?: string[];
}

/** Waits until the page is still: fonts loaded and every finite animation finished. */
async function settleForCheck(page: Page) {
  await page.evaluate(() => document.fonts.ready.then(() => undefined));
  await page.waitForFunction(
    () =>
      document
        .getAnimations()
        .every(
          (a) =>
            a.playState !== "running" ||
            a.effect?.getComputedTiming().iterations === Number.POSITIVE_INFINITY,
        ),
    undefined,
    { timeout: 5_000 },
  );
}

/** Runs axe-core on the whole document and returns the violations of the given impacts. */
export async function axeViolations(page: Page, options: CheckOptions = {}): Promise<Violation[]> {
  const impacts = options.impacts ?? ["serious", "critical"];
  await settleForCheck(page);
  // Evaluated rather than added as a script tag, so a content security policy cannot stop it.
  if (!(await page.evaluate(() => "axe" in window))) await page.evaluate(axeSource);
  return page.evaluate(
    async ({ exclude, wanted }) => {
      const axe = (window as unknown as { axe: typeof import("axe-core") }).axe;
      const context = exclude.length
        ? { include: [document], exclude: exclude.map((s) => [s]) }
        : document;
      const results = await axe.run(context as import("axe-core").ElementContext, {
        resultTypes: ["violations"],
      });
      return results.violations
        .filter((v) => wanted.includes(v.impact ?? ""))
        .map((v) => ({
          rule: v.id,
          impact: v.impact ?? "",
          help: v.help,
          nodes: v.nodes.map((n) => ({
            target: n.target.join(" "),
            found: [...n.any, ...n.all, ...n.none]
              .map((check) => check.message)
              .filter(Boolean)
              .join("; "),
          })),
        }));
    },
    { exclude: options.exclude ?? [], wanted: impacts },
  );
}

/** The violations as lines: rule, impact and help, then each element and what was found. */
export function describeViolations(violations: Violation[]): string {
  return violations
    .map(
      (v) =>
        `${v.impact} ${v.rule}: ${v.help}\n${v.nodes
          .map((n) => `    ${n.target}${n.found ? ` — ${n.found}` : ""}`)
          .join("\n")}`,
    )
    .join("\n");
}

/** Fails, listing them, when the page has serious or critical accessibility violations. */
export async function expectAccessible(page: Page, screen: string, options: CheckOptions = {}) {
  const violations = await axeViolations(page, options);
  if (violations.length > 0) {
    throw new Error(
      `${screen}: ${violations.length} accessibility violation(s)\n${describeViolations(violations)}`,
    );
  }
}
