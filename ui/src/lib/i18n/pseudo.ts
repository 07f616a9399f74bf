import type { i18n as I18n, PostProcessorModule } from "i18next";

/**
 * A development aid, never offered to readers: every text goes through the engine as an
 * accented, lengthened, bracketed version of its English wording, so that a text that
 * bypasses the engine stands out as plain English and a clipped text loses its closing
 * bracket. The right-to-left variant also lays the page out right to left.
 *
 * Turned on in development builds only, by `localStorage.setItem("i18n_pseudo", "ltr")` (or
 * "rtl") and a reload.
 */
export const PSEUDO_KEY = "i18n_pseudo";
export type PseudoVariant = "ltr" | "rtl";

const ACCENTED: Record<string, string> = {
  a: "á",
  b: "ƀ",
  c: "ç",
  d: "ð",
  e: "é",
  f: "ƒ",
  g: "ĝ",
  h: "ĥ",
  i: "í",
  j: "ĵ",
  k: "ķ",
  l: "ľ",
  m: "ɱ",
  n: "ñ",
  o: "ó",
  p: "þ",
  q: "ǫ",
  r: "ŕ",
  s: "š",
  t: "ŧ",
  u: "ú",
  v: "ṽ",
  w: "ŵ",
  x: "ẋ",
  y: "ý",
  z: "ž",
  A: "Á",
  B: "Ɓ",
  C: "Ç",
  D: "Ð",
  E: "É",
  F: "Ƒ",
  G: "Ĝ",
  H: "Ĥ",
  I: "Í",
  J: "Ĵ",
  K: "Ķ",
  L: "Ľ",
  M: "Ṁ",
  N: "Ñ",
  O: "Ó",
  P: "Þ",
  Q: "Ǫ",
  R: "Ŕ",
  S: "Š",
  T: "Ŧ",
  U: "Ú",
  V: "Ṽ",
  W: "Ŵ",
  X: "Ẋ",
  Y: "Ý",
  Z: "Ž",
};

const RLO = "\u202E";
const PDF = "\u202C";

/** The pseudo form of one text; inline tags (`<b>`, `</terms>`) are kept as they are. */
export function pseudoLocalize(text: string, variant: PseudoVariant = "ltr"): string {
  const accented = text
    .split(/(<\/?[A-Za-z][\w-]*\s*\/?>)/)
    .map((part, i) => (i % 2 === 1 ? part : part.replace(/[A-Za-z]/g, (c) => ACCENTED[c] ?? c)))
    .join("");
  // About 40 % longer, as translations often are.
  const padding = "·".repeat(Math.ceil(text.length * 0.4));
  const body = `⟦${accented}${padding}⟧`;
  return variant === "rtl" ? `${RLO}${body}${PDF}` : body;
}

export function isPseudoVariant(value: unknown): value is PseudoVariant {
  return value === "ltr" || value === "rtl";
}

/** Makes every text of `engine` come out in pseudo form. */
export function enablePseudoLocale(engine: I18n, variant: PseudoVariant): void {
  const processor: PostProcessorModule = {
    type: "postProcessor",
    name: "pseudo",
    process: (value: string) => pseudoLocalize(value, variant),
  };
  engine.use(processor);
  engine.options.postProcess = ["pseudo"];
}
