import {
  createInstance,
  type FormatterModule,
  type i18n as I18n,
  type ThirdPartyModule,
} from "i18next";
import enCommon from "../../../locales/en/common.json";
import enWeb from "../../../locales/en/web.json";
import { formatLocale } from "../format/locale";
import { FALLBACK_LANGUAGE, isRtl, LANGUAGE_CODES } from "./languages";

export const NAMESPACES = ["common", "web"] as const;
export type Namespace = (typeof NAMESPACES)[number];
export const DEFAULT_NAMESPACE: Namespace = "common";

/** The English texts, compiled into the interface. */
export const englishResources = { common: enCommon, web: enWeb } as const;

export type Bundle = Record<string, unknown>;
export type LanguageBundles = Record<Namespace, Bundle>;

/** U+2068 FIRST STRONG ISOLATE and U+2069 POP DIRECTIONAL ISOLATE. */
export const FSI = "\u2068";
export const PDI = "\u2069";

/**
 * Formats one interpolated value: `number` formats it in the language's number conventions,
 * and in a right-to-left language the result is isolated so that left-to-right names and
 * numbers do not reorder the surrounding text.
 */
export function formatInterpolatedValue(
  value: unknown,
  format: string | undefined,
  lng: string | undefined,
): unknown {
  if (value === undefined || value === null) return value;
  let out: unknown = value;
  const names = format
    ? format
        .split(",")
        .map((f) => f.trim().toLowerCase())
        .filter(Boolean)
    : [];
  for (const name of names) {
    if (name === "number") {
      const n = typeof out === "number" ? out : Number(out);
      if (Number.isFinite(n)) out = new Intl.NumberFormat(formatLocale(lng ?? "en")).format(n);
    }
  }
  if (lng && isRtl(lng)) return `${FSI}${String(out)}${PDI}`;
  return out;
}

function createFormatter(): FormatterModule {
  return {
    type: "formatter",
    init() {},
    add() {},
    addCached() {},
    format: (value, format, lng) => formatInterpolatedValue(value, format, lng) as string,
  };
}

/**
 * A text engine holding the English texts of both namespaces, English as the current and
 * fallback language, ready synchronously.
 */
export function createTextEngine(plugins: readonly ThirdPartyModule[] = []): I18n {
  const engine = createInstance();
  engine.use(createFormatter());
  for (const plugin of plugins) engine.use(plugin);
  void engine.init({
    resources: { en: englishResources },
    lng: FALLBACK_LANGUAGE,
    fallbackLng: FALLBACK_LANGUAGE,
    supportedLngs: [...LANGUAGE_CODES],
    ns: [...NAMESPACES],
    defaultNS: DEFAULT_NAMESPACE,
    fallbackNS: false,
    initAsync: false,
    returnNull: false,
    interpolation: {
      // Views render text, never markup: no HTML escaping. Every value still goes through
      // the formatter so that right-to-left languages can isolate it.
      escapeValue: false,
      alwaysFormat: true,
    },
  });
  return engine;
}
