/**
 * Consistency checks between the English texts and another language's texts: the same keys
 * (with the plural forms of each language's own rules), no placeholder English lacks, and the
 * same inline tags.
 */

export type Bundle = { readonly [key: string]: unknown };

const PLURAL_SUFFIXES = ["zero", "one", "two", "few", "many", "other"] as const;
const PLURAL_PATTERN = new RegExp(`^(.*)_(${PLURAL_SUFFIXES.join("|")})$`);

/** Flattens nested groups into dotted keys; leaves that are not strings are reported. */
export function flatten(bundle: Bundle, problems: string[] = [], prefix = ""): Map<string, string> {
  const out = new Map<string, string>();
  for (const [key, value] of Object.entries(bundle)) {
    const path = prefix ? `${prefix}.${key}` : key;
    if (typeof value === "string") out.set(path, value);
    else if (value && typeof value === "object" && !Array.isArray(value)) {
      for (const [k, v] of flatten(value as Bundle, problems, path)) out.set(k, v);
    } else problems.push(`${path}: not a text`);
  }
  return out;
}

export function pluralCategories(language: string): string[] {
  return new Intl.PluralRules(language).resolvedOptions().pluralCategories as string[];
}

export function placeholders(text: string): Set<string> {
  return new Set(
    [...text.matchAll(/\{\{\s*-?\s*([^,}\s]+)[^}]*\}\}/g)].map((m) => m[1] ?? "").filter(Boolean),
  );
}

export function tags(text: string): string[] {
  return [...text.matchAll(/<\/?([A-Za-z][\w-]*)\s*\/?>/g)].map((m) => m[0]).sort();
}

/** Groups the keys of a flattened bundle: plain keys, and plural bases with their forms. */
function group(texts: Map<string, string>) {
  const plain = new Map<string, string>();
  const plurals = new Map<string, Map<string, string>>();
  for (const [key, text] of texts) {
    const m = PLURAL_PATTERN.exec(key);
    if (m?.[1] && m[2]) {
      const forms = plurals.get(m[1]) ?? new Map<string, string>();
      forms.set(m[2], text);
      plurals.set(m[1], forms);
    } else plain.set(key, text);
  }
  return { plain, plurals };
}

/** Problems of `texts` (in `language`) measured against `english`; empty when consistent. */
export function checkBundle(english: Bundle, texts: Bundle, language: string): string[] {
  const problems: string[] = [];
  const en = group(flatten(english, problems));
  const other = group(flatten(texts, problems));
  const categories = pluralCategories(language);
  const englishCategories = pluralCategories("en");

  const compare = (key: string, text: string, reference: string[]) => {
    if (text.trim() === "") problems.push(`${key}: empty`);
    const allowed = new Set(reference.flatMap((r) => [...placeholders(r)]));
    for (const name of placeholders(text)) {
      if (!allowed.has(name)) problems.push(`${key}: unknown placeholder {{${name}}}`);
    }
    const expectedTags = tags(reference[reference.length - 1] ?? "");
    if (tags(text).join(" ") !== expectedTags.join(" ")) problems.push(`${key}: tags differ`);
  };

  for (const [key, reference] of en.plain) {
    const text = other.plain.get(key);
    if (text === undefined) problems.push(`${key}: missing`);
    else compare(key, text, [reference]);
  }
  for (const key of other.plain.keys()) {
    if (!en.plain.has(key)) problems.push(`${key}: not in English`);
  }

  for (const [base, englishForms] of en.plurals) {
    for (const cat of englishForms.keys()) {
      if (!englishCategories.includes(cat)) problems.push(`${base}_${cat}: not an English form`);
    }
    const forms = other.plurals.get(base);
    for (const cat of categories) {
      const text = forms?.get(cat);
      if (text === undefined) problems.push(`${base}_${cat}: missing`);
      else compare(`${base}_${cat}`, text, [...englishForms.values()]);
    }
    for (const cat of forms?.keys() ?? []) {
      if (!categories.includes(cat)) problems.push(`${base}_${cat}: not a form of ${language}`);
    }
  }
  for (const base of other.plurals.keys()) {
    if (!en.plurals.has(base)) problems.push(`${base}: not in English`);
  }
  return problems;
}
