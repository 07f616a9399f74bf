/**
 * The name hash that picks cover, avatar and genre colours: h = h × 31 + c over the UTF-16 code
 * units in wrapping signed 32-bit arithmetic, then the absolute value in a wider type (so
 * −2147483648 gives 2147483648). The empty text gives 0.
 */
export function nameHash(text: string): number {
  let h = 0;
  for (let i = 0; i < text.length; i++) {
    h = (Math.imul(h, 31) + text.charCodeAt(i)) | 0;
  }
  return Math.abs(h);
}
