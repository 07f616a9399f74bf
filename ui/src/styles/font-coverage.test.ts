// Every character the interface texts and the sample catalogue use is drawn by the family the
// interface asks for (body, headings, serif), read from the character maps of the font files the
// @font-face rules point at; and each language's texts make the browser fetch only the subsets
// that language needs.

import { readdirSync, readFileSync } from "node:fs";
import { basename, resolve } from "node:path";
import { describe, expect, it } from "vitest";
import { fileCoverage } from "../../tests/font-cmap";

const root = process.cwd();
const stylesDir = resolve(root, "src/styles");
const LANGUAGES = ["en", "ar", "ha", "ig", "yo", "sw", "zu"] as const;

interface Face {
  family: string;
  style: string;
  weights: [number, number];
  file: string;
  ranges: [number, number][];
}

function parseRanges(value: string): [number, number][] {
  return value.split(",").map((part) => {
    const [lo, hi] = part.trim().replace(/^U\+/i, "").split("-");
    const first = Number.parseInt(lo ?? "", 16);
    return [first, hi ? Number.parseInt(hi, 16) : first];
  });
}

const faces: Face[] = [
  ...readFileSync(resolve(stylesDir, "fonts.css"), "utf8").matchAll(/@font-face\s*{([^}]*)}/g),
].map(([, body = ""]) => {
  const prop = (name: string) =>
    new RegExp(`${name}:\\s*([^;]+);`).exec(body)?.[1]?.replace(/\s+/g, " ").trim() ?? "";
  const [low = 400, high = low] = prop("font-weight").split(" ").map(Number);
  return {
    family: prop("font-family").replace(/"/g, ""),
    style: prop("font-style") || "normal",
    weights: [low, high],
    file: resolve(stylesDir, /url\("([^"]+)"\)/.exec(body)?.[1] ?? ""),
    ranges: prop("unicode-range") ? parseRanges(prop("unicode-range")) : [],
  };
});

/** The first family of each font token in tokens.css: what the interface asks for. */
const tokens = readFileSync(resolve(stylesDir, "tokens.css"), "utf8");
const roles = Object.fromEntries(
  ["sans", "heading", "serif"].map((role) => [
    role,
    new RegExp(`--font-${role}:\\s*"([^"]+)"`).exec(tokens)?.[1] ?? `(no --font-${role})`,
  ]),
);

/** Characters no text font draws: controls, format characters (bidi isolates), emoji. */
const notDrawnByTextFonts = /^(?:[\p{Cc}\p{Cf}\p{Extended_Pictographic}]|\uFE0F)$/u;

function charactersOf(texts: string[]): Set<string> {
  const found = new Set<string>();
  for (const text of texts) for (const ch of text) if (!notDrawnByTextFonts.test(ch)) found.add(ch);
  return found;
}

function leaves(value: unknown): string[] {
  if (typeof value === "string") return [value];
  if (value && typeof value === "object") return Object.values(value).flatMap(leaves);
  return [];
}

const localeTexts = (lang: string) =>
  ["common", "web"].flatMap((ns) =>
    leaves(JSON.parse(readFileSync(resolve(root, `locales/${lang}/${ns}.json`), "utf8"))),
  );

/** The string literals of the service's sample content (C++ sources), escapes dropped. */
function seededTexts(): string[] {
  const dir = resolve(root, "../service/src/seed");
  return readdirSync(dir)
    .filter((name) => name.endsWith(".cpp"))
    .flatMap((name) => {
      const source = readFileSync(resolve(dir, name), "utf8")
        .replace(/\/\/[^\n]*/g, "")
        .replace(/\/\*[\s\S]*?\*\//g, "");
      return [...source.matchAll(/"((?:[^"\\\n]|\\.)*)"/g)].map(([, s = ""]) =>
        s.replace(/\\./g, " "),
      );
    });
}

const sources: [string, Set<string>][] = [
  ...LANGUAGES.map((lang): [string, Set<string>] => [lang, charactersOf(localeTexts(lang))]),
  ["sample catalogue", charactersOf(seededTexts())],
];

const inRange = (cp: number, face: Face) => face.ranges.some(([lo, hi]) => cp >= lo && cp <= hi);
const hex = (cp: number) => `U+${cp.toString(16).toUpperCase().padStart(4, "0")}`;

/** Why `family` cannot draw `ch` in `style` at `weight`, or null when one of its faces can. */
function gap(ch: string, family: string, style: string, weight: number): string | null {
  const cp = ch.codePointAt(0) ?? 0;
  const candidates = faces.filter(
    (f) =>
      f.family === family &&
      f.style === style &&
      weight >= f.weights[0] &&
      weight <= f.weights[1] &&
      inRange(cp, f),
  );
  if (candidates.some((f) => fileCoverage(f.file).has(cp))) return null;
  const where = candidates.length
    ? `not in ${candidates.map((f) => basename(f.file)).join(", ")}`
    : "no face's unicode-range holds it";
  return `${ch} ${hex(cp)} (${family} ${style} ${weight}): ${where}`;
}

/** The styles and weights (400 and 700 where declared) each family is checked at. */
function variants(family: string): [string, number][] {
  const own = faces.filter((f) => f.family === family);
  const styles = [...new Set(own.map((f) => f.style))];
  return styles.flatMap((style) =>
    [400, 700]
      .filter((w) => own.some((f) => f.style === style && w >= f.weights[0] && w <= f.weights[1]))
      .map((w): [string, number] => [style, w]),
  );
}

describe("font coverage", () => {
  it("reads the families the interface asks for", () => {
    for (const family of Object.values(roles))
      expect(variants(family).length, `${family} has no @font-face`).toBeGreaterThan(0);
  });

  it.each(sources)("every character of the %s texts is drawn by each family", (_, chars) => {
    expect(chars.size).toBeGreaterThan(0);
    const gaps: string[] = [];
    for (const [role, family] of Object.entries(roles))
      for (const [style, weight] of variants(family))
        for (const ch of chars) {
          const missing = gap(ch, family, style, weight);
          if (missing) gaps.push(`${role}: ${missing}`);
        }
    expect(gaps).toEqual([]);
  });
});

/** The subset a face's file belongs to, from the file name. */
function subsetOf(face: Face): string {
  const name = basename(face.file);
  if (name.includes("arabic-arabic")) return "arabic";
  return /-(latin-ext|latin|vietnamese|cyrillic-ext|cyrillic|greek-ext|greek|math|symbols)-/.exec(
    name,
  )?.[1] as string;
}

/** The subsets of `family` whose ranges hold a character of `chars`: what the browser fetches. */
function fetched(family: string, chars: Set<string>): string[] {
  const used = faces.filter(
    (f) => f.family === family && [...chars].some((ch) => inRange(ch.codePointAt(0) ?? 0, f)),
  );
  return [...new Set(used.map(subsetOf))].sort();
}

describe("subsets", () => {
  it("every face carries a unicode-range", () => {
    const without = faces.filter((f) => f.ranges.length === 0).map((f) => basename(f.file));
    expect(without).toEqual([]);
  });

  it.each([
    ["en", ["latin"]],
    ["ar", ["arabic", "latin"]],
    ["ha", ["latin", "latin-ext"]],
    ["ig", ["latin", "vietnamese"]],
    ["yo", ["latin", "latin-ext", "vietnamese"]],
    ["sw", ["latin"]],
    ["zu", ["latin"]],
  ])("texts in %s fetch only the body subsets %j", (lang, expected) => {
    const chars = new Map(sources).get(lang) ?? new Set<string>();
    expect(fetched(roles.sans ?? "", chars)).toEqual(expected);
  });

  it.each(["Inter", "Noto Serif"])(
    "%s: every weight group holds every subset, and no two groups overlap",
    (family) => {
      // A browser draws a text with the one group (same style and weight descriptor) that best
      // matches its weight; a subset missing from that group falls back to a system font.
      const own = faces.filter((f) => f.family === family);
      for (const style of new Set(own.map((f) => f.style))) {
        const groups = new Map<string, string[]>();
        for (const f of own.filter((face) => face.style === style)) {
          const key = f.weights.join(" ");
          groups.set(key, [...(groups.get(key) ?? []), subsetOf(f)].sort());
        }
        const subsets = [...groups.values()];
        for (const group of subsets) expect(group).toEqual(subsets[0]);
        expect(subsets[0]).toEqual(["arabic", "latin", "latin-ext", "vietnamese"]);
        const ranges = [...groups.keys()]
          .map((k) => k.split(" ").map(Number))
          .sort((x, y) => (x[0] ?? 0) - (y[0] ?? 0));
        for (let i = 1; i < ranges.length; i += 1)
          expect(ranges[i]?.[0] ?? 0, `${family} ${style}`).toBeGreaterThan(
            ranges[i - 1]?.[1] ?? 0,
          );
      }
    },
  );

  it("no face is declared that no text needs", () => {
    const all = new Set(sources.flatMap(([, chars]) => [...chars]));
    const unused = faces
      .filter(
        (f) =>
          ![...all].some((ch) => {
            const cp = ch.codePointAt(0) ?? 0;
            return inRange(cp, f) && fileCoverage(f.file).has(cp);
          }),
      )
      .map((f) => basename(f.file));
    expect(unused).toEqual([]);
  });
});
