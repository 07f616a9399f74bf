// Deterministic made-up text for the benchmarks' generated caches: the same words and instants
// on every run, so that two runs (and two benchmarks) measure the same content.

/**
 * A seeded generator of numbers in [0, 1), words, runs of words and instants.
 * @param {number} seed
 */
export function sampleText(seed) {
  let a = seed >>> 0;
  const next = () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
  const syllables = ["ka", "lo", "mi", "ra", "nu", "ze", "to", "ba", "di", "fe", "ya", "wo", "ri", "sa"];
  const word = () =>
    Array.from({ length: 1 + Math.floor(next() * 3) }, () => syllables[Math.floor(next() * 14)]).join("");
  const words = (/** @type {number} */ n) => Array.from({ length: n }, word).join(" ");
  /** An instant in 2024–2024+~1 year. */
  const when = () => new Date(Date.UTC(2024, 0, 1) + Math.floor(next() * 3e10));
  return { next, word, words, when };
}
