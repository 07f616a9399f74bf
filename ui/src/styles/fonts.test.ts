import { existsSync, readFileSync } from "node:fs";
import { resolve } from "node:path";
import { describe, expect, it } from "vitest";

const dir = resolve(process.cwd(), "src/styles");
const css = readFileSync(resolve(dir, "fonts.css"), "utf8");
const faces = [...css.matchAll(/@font-face\s*{([^}]*)}/g)].map((m) => m[1] ?? "");
const prop = (face: string, name: string) =>
  new RegExp(`${name}:\\s*([^;]+);`).exec(face)?.[1]?.replace(/\s+/g, " ").trim() ?? "";

describe("font faces", () => {
  it("point at files that exist and show text at once", () => {
    expect(faces.length).toBeGreaterThan(0);
    for (const face of faces) {
      const url = /url\("([^"]+)"\)/.exec(face)?.[1] ?? "";
      expect(existsSync(resolve(dir, url)), url).toBe(true);
      expect(prop(face, "font-display")).toBe("swap");
    }
  });

  it.each(["Inter", "Noto Serif"])("%s draws Arabic script with an Arabic face", (family) => {
    const arabic = faces.filter(
      (f) =>
        prop(f, "font-family") === `"${family}"` &&
        prop(f, "unicode-range").startsWith("U+0600-06FF"),
    );
    expect(arabic.length).toBeGreaterThan(0);
    for (const face of arabic) expect(prop(face, "src")).toMatch(/arabic-arabic-\d+-normal\.woff2/);
  });
});
