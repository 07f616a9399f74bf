import { describe, expect, it } from "vitest";
import { createTextEngine, FSI, PDI } from "./engine";

// A small fixture: each language carries exactly the plural forms its rules have.
const fixture = {
  en: { items_one: "{{count, number}} item", items_other: "{{count, number}} items" },
  ar: {
    items_zero: "لا عناصر",
    items_one: "عنصر واحد",
    items_two: "عنصران",
    items_few: "{{count, number}} عناصر",
    items_many: "{{count, number}} عنصرًا",
    items_other: "{{count, number}} عنصر",
    greet: "مرحبًا {{name}}",
  },
  yo: { items_other: "nǹkan {{count, number}}" },
  zu: { items_one: "into e-{{count}}", items_other: "izinto ezi-{{count}}" },
  ha: {},
};

function engineWithFixture() {
  const engine = createTextEngine();
  for (const [lng, texts] of Object.entries(fixture)) {
    engine.addResourceBundle(lng, "common", { test: texts }, true, true);
  }
  engine.addResourceBundle("en", "common", { test: { greet: "Hello {{name}}" } }, true, true);
  return engine;
}

const strip = (s: string) => s.replaceAll(FSI, "").replaceAll(PDI, "");

describe("plural forms", () => {
  const engine = engineWithFixture();
  it.each<[string, number, string]>([
    ["en", 1, "1 item"],
    ["en", 0, "0 items"],
    ["en", 2, "2 items"],
    ["en", 1234, "1,234 items"],
    ["yo", 1, "nǹkan 1"],
    ["yo", 0, "nǹkan 0"],
    ["zu", 0, "into e-0"],
    ["zu", 1, "into e-1"],
    ["zu", 2, "izinto ezi-2"],
    ["ar", 0, "لا عناصر"],
    ["ar", 1, "عنصر واحد"],
    ["ar", 2, "عنصران"],
    ["ar", 3, "3 عناصر"],
    ["ar", 11, "11 عنصرًا"],
    ["ar", 100, "100 عنصر"],
    // Hausa has no texts of its own here: English with its rules
    ["ha", 1, "1 item"],
  ])("%s with count %d", (lng, count, expected) => {
    const t = engine.getFixedT(lng);
    expect(strip(t("test.items" as never, { count }))).toBe(expected);
  });
});

describe("interpolated values", () => {
  const engine = engineWithFixture();

  it("isolates every value in Arabic", () => {
    const t = engine.getFixedT("ar");
    expect(t("test.greet" as never, { name: "Ada Lovelace" })).toBe(
      `مرحبًا ${FSI}Ada Lovelace${PDI}`,
    );
    expect(t("test.items" as never, { count: 3 })).toBe(`${FSI}3${PDI} عناصر`);
  });

  it("leaves values bare in left-to-right languages", () => {
    expect(engine.getFixedT("en")("test.greet" as never, { name: "Ada" })).toBe("Hello Ada");
  });

  it("isolates values of an English fallback text shown in Arabic", () => {
    engine.addResourceBundle("en", "common", { test: { only: "By {{name}}" } }, true, true);
    expect(engine.getFixedT("ar")("test.only" as never, { name: "Ada" })).toBe(
      `By ${FSI}Ada${PDI}`,
    );
  });

  it("does not escape markup in values", () => {
    const t = engine.getFixedT("en");
    expect(t("test.greet" as never, { name: "<b>&amp;" })).toBe("Hello <b>&amp;");
  });

  it("groups numbers in the language's conventions", () => {
    engine.addResourceBundle("sw", "common", { test: { n: "{{n, number}}" } }, true, true);
    const expected = new Intl.NumberFormat("sw").format(1234567.5);
    expect(engine.getFixedT("sw")("test.n" as never, { n: 1234567.5 })).toBe(expected);
  });
});

describe("fallback", () => {
  it("shows English for a key missing in another language", () => {
    const engine = engineWithFixture();
    engine.addResourceBundle("ig", "web", { title: "Aha" }, true, true);
    engine.addResourceBundle("en", "web", { title: "Title", sub: "Subtitle" }, true, true);
    const t = engine.getFixedT("ig");
    expect(t("web:title" as never)).toBe("Aha");
    expect(t("web:sub" as never)).toBe("Subtitle");
  });

  it("has the English texts of both namespaces from the start", () => {
    const engine = createTextEngine();
    expect(engine.language).toBe("en");
    expect(engine.t("common.close")).toBe("Close");
    expect(engine.t("web:titleBar.minimize")).toBe("Minimize");
  });
});
