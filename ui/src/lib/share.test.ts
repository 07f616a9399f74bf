import { describe, expect, it, vi } from "vitest";
import { shareLink } from "./share";

const fail = (name: string) => async () => {
  throw new DOMException("no", name);
};

describe("share link", () => {
  it("uses the share sheet when there is one", async () => {
    const share = vi.fn(async () => {});
    const copy = vi.fn(async () => {});
    expect(await shareLink("Read this", "https://x.example", { share, copy })).toBe("shared");
    expect(share).toHaveBeenCalledWith({ text: "Read this", url: "https://x.example" });
    expect(copy).not.toHaveBeenCalled();
  });

  it.each([
    { sheet: "none", share: undefined, outcome: "copied" },
    { sheet: "failing", share: fail("NotAllowedError"), outcome: "copied" },
    { sheet: "closed by the person", share: fail("AbortError"), outcome: "cancelled" },
  ])("sheet $sheet: $outcome", async ({ share, outcome }) => {
    const copy = vi.fn(async () => {});
    const platform = share ? { share, copy } : { copy };
    expect(await shareLink(" Read this", "https://x.example ", platform)).toBe(outcome);
    expect(copy.mock.calls).toEqual(outcome === "copied" ? [["Read this https://x.example"]] : []);
  });

  it("rejects when the clipboard refuses too", async () => {
    await expect(
      shareLink("Read", "https://x.example", { copy: fail("NotAllowedError") }),
    ).rejects.toThrow();
  });
});
