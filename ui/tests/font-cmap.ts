// Reads which code points a font file maps to a glyph, straight from its character map (`cmap`),
// for WOFF2, WOFF and bare TrueType/OpenType files. Used by the font coverage test.

import { readFileSync } from "node:fs";
import { brotliDecompressSync, inflateSync } from "node:zlib";

/** The tags WOFF2 writes as a 6-bit index instead of four bytes, in index order. */
const KNOWN_TAGS = [
  "cmap",
  "head",
  "hhea",
  "hmtx",
  "maxp",
  "name",
  "OS/2",
  "post",
  "cvt ",
  "fpgm",
  "glyf",
  "loca",
  "prep",
  "CFF ",
  "VORG",
  "EBDT",
  "EBLC",
  "gasp",
  "hdmx",
  "kern",
  "LTSH",
  "PCLT",
  "VDMX",
  "vhea",
  "vmtx",
  "BASE",
  "GDEF",
  "GPOS",
  "GSUB",
  "EBSC",
  "JSTF",
  "MATH",
  "CBDT",
  "CBLC",
  "COLR",
  "CPAL",
  "SVG ",
  "sbix",
  "acnt",
  "avar",
  "bdat",
  "bloc",
  "bsln",
  "cvar",
  "fdsc",
  "feat",
  "fmtx",
  "fvar",
  "gvar",
  "hsty",
  "just",
  "lcar",
  "mort",
  "morx",
  "opbd",
  "prop",
  "trak",
  "Zapf",
  "Silf",
  "Glat",
  "Gloc",
  "Feat",
  "Sill",
];

const tagAt = (data: Buffer, offset: number) => data.toString("latin1", offset, offset + 4);

/** The bytes of the `cmap` table of a WOFF2 file. */
function woff2Cmap(data: Buffer): Buffer {
  const numTables = data.readUInt16BE(12);
  const compressedLength = data.readUInt32BE(20);
  if (tagAt(data, 4) === "ttcf") throw new Error("font collections are not read");
  let at = 48;
  const base128 = () => {
    let value = 0;
    for (let i = 0; i < 5; i += 1) {
      const byte = data.readUInt8(at);
      at += 1;
      if (i === 0 && byte === 0x80) throw new Error("malformed WOFF2 number");
      value = value * 128 + (byte & 0x7f);
      if ((byte & 0x80) === 0) return value;
    }
    throw new Error("malformed WOFF2 number");
  };
  // Tables follow one another in the decompressed stream in directory order, without padding.
  let offset = 0;
  let cmap: { offset: number; length: number } | null = null;
  for (let i = 0; i < numTables; i += 1) {
    const flags = data.readUInt8(at);
    at += 1;
    let tag = KNOWN_TAGS[flags & 0x3f];
    if ((flags & 0x3f) === 0x3f) {
      tag = tagAt(data, at);
      at += 4;
    }
    const length = base128();
    const version = flags >> 6;
    const transformed = tag === "glyf" || tag === "loca" ? version === 0 : version !== 0;
    const stored = transformed ? base128() : length;
    if (tag === "cmap") cmap = { offset, length: stored };
    offset += stored;
  }
  if (!cmap) throw new Error("the font has no cmap table");
  const stream = brotliDecompressSync(data.subarray(at, at + compressedLength));
  return stream.subarray(cmap.offset, cmap.offset + cmap.length);
}

/** The bytes of the `cmap` table of a WOFF file. */
function woffCmap(data: Buffer): Buffer {
  const numTables = data.readUInt16BE(12);
  for (let i = 0; i < numTables; i += 1) {
    const entry = 44 + i * 20;
    if (tagAt(data, entry) !== "cmap") continue;
    const offset = data.readUInt32BE(entry + 4);
    const compLength = data.readUInt32BE(entry + 8);
    const origLength = data.readUInt32BE(entry + 12);
    const bytes = data.subarray(offset, offset + compLength);
    return compLength < origLength ? inflateSync(bytes) : bytes;
  }
  throw new Error("the font has no cmap table");
}

/** The bytes of the `cmap` table of a bare TrueType/OpenType file. */
function sfntCmap(data: Buffer): Buffer {
  const numTables = data.readUInt16BE(4);
  for (let i = 0; i < numTables; i += 1) {
    const entry = 12 + i * 16;
    if (tagAt(data, entry) !== "cmap") continue;
    const offset = data.readUInt32BE(entry + 8);
    return data.subarray(offset, offset + data.readUInt32BE(entry + 12));
  }
  throw new Error("the font has no cmap table");
}

/** Code points of a format 4 subtable (Unicode BMP) that map to a glyph other than .notdef. */
function format4(table: Buffer, start: number, into: Set<number>) {
  const segments = table.readUInt16BE(start + 6) / 2;
  const ends = start + 14;
  const starts = ends + segments * 2 + 2;
  const deltas = starts + segments * 2;
  const rangeOffsets = deltas + segments * 2;
  for (let s = 0; s < segments; s += 1) {
    const end = table.readUInt16BE(ends + s * 2);
    const first = table.readUInt16BE(starts + s * 2);
    const delta = table.readInt16BE(deltas + s * 2);
    const rangeOffsetAt = rangeOffsets + s * 2;
    const rangeOffset = table.readUInt16BE(rangeOffsetAt);
    for (let c = first; c <= end && c !== 0xffff; c += 1) {
      let glyph: number;
      if (rangeOffset === 0) glyph = (c + delta) & 0xffff;
      else {
        const raw = table.readUInt16BE(rangeOffsetAt + rangeOffset + (c - first) * 2);
        glyph = raw === 0 ? 0 : (raw + delta) & 0xffff;
      }
      if (glyph !== 0) into.add(c);
    }
  }
}

/** Code points of a format 12 subtable (all of Unicode). */
function format12(table: Buffer, start: number, into: Set<number>) {
  const groups = table.readUInt32BE(start + 12);
  for (let g = 0; g < groups; g += 1) {
    const at = start + 16 + g * 12;
    const first = table.readUInt32BE(at);
    const last = table.readUInt32BE(at + 4);
    const firstGlyph = table.readUInt32BE(at + 8);
    for (let c = first; c <= last; c += 1) if (firstGlyph + (c - first) !== 0) into.add(c);
  }
}

/** The code points a font's character map gives a glyph, from its Unicode subtables. */
export function parseCmap(table: Buffer): Set<number> {
  const covered = new Set<number>();
  const count = table.readUInt16BE(2);
  for (let i = 0; i < count; i += 1) {
    const platform = table.readUInt16BE(4 + i * 8);
    const encoding = table.readUInt16BE(6 + i * 8);
    const unicode = platform === 0 || (platform === 3 && (encoding === 1 || encoding === 10));
    if (!unicode) continue;
    const start = table.readUInt32BE(8 + i * 8);
    const format = table.readUInt16BE(start);
    if (format === 4) format4(table, start, covered);
    else if (format === 12) format12(table, start, covered);
  }
  return covered;
}

/** The code points the font in `data` (WOFF2, WOFF, TrueType or OpenType) has glyphs for. */
export function fontCoverage(data: Buffer): Set<number> {
  const signature = tagAt(data, 0);
  if (signature === "wOF2") return parseCmap(woff2Cmap(data));
  if (signature === "wOFF") return parseCmap(woffCmap(data));
  if (signature === "OTTO" || data.readUInt32BE(0) === 0x00010000) return parseCmap(sfntCmap(data));
  throw new Error(`not a font file (signature ${JSON.stringify(signature)})`);
}

const cache = new Map<string, Set<number>>();

/** `fontCoverage` of the file at `path`, read once. */
export function fileCoverage(path: string): Set<number> {
  let covered = cache.get(path);
  if (!covered) {
    covered = fontCoverage(readFileSync(path));
    cache.set(path, covered);
  }
  return covered;
}
