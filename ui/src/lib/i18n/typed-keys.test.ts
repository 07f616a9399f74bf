import { describe, expect, it } from "vitest";
import { createTextEngine } from "./engine";

// The type check of this file is part of the test: a misspelt key must not compile.
describe("typed keys", () => {
  it("accepts real keys of both namespaces and rejects misspelt ones", () => {
    const t = createTextEngine().t;
    expect(t("common.close")).toBe("Close");
    expect(t("web:titleBar.minimize")).toBe("Minimize");
    // @ts-expect-error misspelt key
    expect(t("common.clsoe")).toBe("common.clsoe");
    // @ts-expect-error web key without its namespace
    expect(t("titleBar.minimize")).toBe("titleBar.minimize");
    // @ts-expect-error key in the wrong namespace
    expect(t("web:common.close")).toBe("common.close");
  });
});
