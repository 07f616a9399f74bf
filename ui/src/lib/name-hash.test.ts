import { describe, expect, it } from "vitest";
import { nameHash } from "./name-hash";

describe("name hash", () => {
  it.each([
    ["", 0],
    ["a", 97],
    ["ab", 97 * 31 + 98],
    // Wraps in signed 32-bit arithmetic: 31^6 × 65 overflows.
    [
      "Abcdefg",
      Math.abs(((((((65 * 31 + 98) * 31 + 99) * 31 + 100) * 31 + 101) * 31 + 102) * 31 + 103) | 0),
    ],
    // "polygenelubricants" hashes to exactly −2^31, whose absolute value is kept.
    ["polygenelubricants", 2147483648],
    // UTF-16 code units: a character outside the basic plane counts as two.
    ["𝒜", Math.abs((0xd835 * 31 + 0xdc9c) | 0)],
  ])("%j hashes to %i", (text, hash) => {
    expect(nameHash(text)).toBe(hash);
  });
});
