import { describe, expect, it } from "vitest";
import { fileAddress } from "./file-address";

describe("file address", () => {
  it.each([
    ["https://cdn.example/a.png", "https://cdn.example/a.png"],
    ["HTTP://cdn.example/a.png", "HTTP://cdn.example/a.png"],
    ["data:image/png;base64,AAAA", "data:image/png;base64,AAAA"],
    ["Blob:app://x/1", "Blob:app://x/1"],
    ["covers/w1.webp", "https://api.example/api/files/covers/w1.webp"],
    ["///covers/w1.webp", "https://api.example/api/files/covers/w1.webp"],
    ["httpish/file.png", "https://api.example/api/files/httpish/file.png"],
    ["", null],
    [null, null],
    [undefined, null],
  ])("%j → %j", (reference, address) => {
    expect(fileAddress(reference, "https://api.example//")).toBe(address);
  });
});
