import { describe, expect, it } from "vitest";
import { createTextEngine } from "./engine";
import { enablePseudoLocale, pseudoLocalize } from "./pseudo";

describe("pseudo texts", () => {
  it.each<[string, "ltr" | "rtl", string]>([
    ["Close", "ltr", "⟦Çľóšé··⟧"],
    ["<b>Bold</b> text", "ltr", "⟦<b>Ɓóľð</b> ŧéẋŧ·······⟧"],
    ["3 / 7", "ltr", "⟦3 / 7··⟧"],
    ["Hi", "rtl", "\u202E⟦Ĥí·⟧\u202C"],
  ])("%s (%s)", (text, variant, expected) => {
    expect(pseudoLocalize(text, variant)).toBe(expected);
  });

  it("applies to every text of an engine once enabled", () => {
    const engine = createTextEngine();
    enablePseudoLocale(engine, "ltr");
    expect(engine.t("common.close")).toBe("⟦Çľóšé··⟧");
  });
});
