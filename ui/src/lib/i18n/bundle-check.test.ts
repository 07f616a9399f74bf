import { describe, expect, it } from "vitest";
import { type Bundle, checkBundle } from "./bundle-check";
import { LANGUAGE_CODES, LANGUAGES } from "./languages";

const files = import.meta.glob<Bundle>("../../../locales/*/*.json", {
  eager: true,
  import: "default",
});
const read = (lng: string, ns: string): Bundle => {
  const bundle = files[`../../../locales/${lng}/${ns}.json`];
  if (!bundle) throw new Error(`no ${ns} texts for ${lng}`);
  return bundle;
};

describe("the shipped texts", () => {
  it("has exactly the seven languages, each with both namespaces", () => {
    const expected = LANGUAGE_CODES.flatMap((lng) =>
      ["common", "web"].map((ns) => `../../../locales/${lng}/${ns}.json`),
    );
    expect(Object.keys(files).sort()).toEqual(expected.sort());
  });

  describe.each(LANGUAGE_CODES.filter((l) => l !== "en"))("%s", (lng) => {
    it.each(["common", "web"])("%s matches English", (ns) => {
      expect(checkBundle(read("en", ns), read(lng, ns), lng)).toEqual([]);
    });
  });

  it("English is consistent with itself (plural forms of its own rules)", () => {
    for (const ns of ["common", "web"]) {
      expect(checkBundle(read("en", ns), read("en", ns), "en")).toEqual([]);
    }
  });

  it.each(LANGUAGES.map((l) => [l.code, l.name]))("%s names itself %s", (lng, name) => {
    expect((read(lng, "common").language as { name: string }).name).toBe(name);
  });
});

describe("bundle check", () => {
  const english = {
    group: { title: "Title", greet: "Hi {{name}}", link: "Read <terms>terms</terms>" },
    books_one: "{{count}} book",
    books_other: "{{count}} books",
  };

  it.each<[string, string, Bundle, string[]]>([
    [
      "a consistent Yoruba bundle (other form alone)",
      "yo",
      {
        group: { title: "Àkọlé", greet: "Báwo {{name}}", link: "Ka <terms>òfin</terms>" },
        books_other: "ìwé {{count}}",
      },
      [],
    ],
    [
      "a missing key and a key English lacks",
      "ha",
      {
        group: { title: "Take", greet: "Sannu {{name}}", links: "x" },
        books_one: "a",
        books_other: "b",
      },
      ["group.link: missing", "group.links: not in English"],
    ],
    [
      "a missing plural form of the language's rules",
      "ar",
      {
        group: { title: "عنوان", greet: "مرحبا {{name}}", link: "<terms>الشروط</terms>" },
        books_zero: "لا كتب",
        books_one: "كتاب",
        books_two: "كتابان",
        books_few: "{{count}} كتب",
        books_other: "{{count}} كتاب",
      },
      ["books_many: missing"],
    ],
    [
      "forms the language does not have (a zero form would be used for 0)",
      "sw",
      {
        group: { title: "Kichwa", greet: "Habari {{name}}", link: "Soma <terms>masharti</terms>" },
        books_zero: "hakuna",
        books_one: "kitabu {{count}}",
        books_other: "vitabu {{count}}",
      },
      ["books_zero: not a form of sw"],
    ],
    [
      "a misspelt placeholder, lost tags and an empty text",
      "zu",
      {
        group: { title: " ", greet: "Sawubona {{nmae}}", link: "Funda imigomo" },
        books_one: "a",
        books_other: "b",
      },
      [
        "group.title: empty",
        "group.greet: unknown placeholder {{nmae}}",
        "group.link: tags differ",
      ],
    ],
    [
      "a group where English has a text",
      "ig",
      {
        group: { title: { x: "y" }, greet: "{{name}}", link: "<terms>x</terms>" },
        books_other: "x",
      },
      ["group.title.x: not in English", "group.title: missing"],
    ],
  ])("%s", (_name, lng, texts, expected) => {
    expect(checkBundle(english, texts, lng).sort()).toEqual([...expected].sort());
  });

  it("rejects an English plural form English does not have", () => {
    const withZero = { ...english, books_zero: "no books" };
    expect(checkBundle(withZero, withZero, "en")).toContain("books_zero: not an English form");
  });
});
