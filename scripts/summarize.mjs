// Sums every JUnit XML file in a folder and prints one closing line: "N passed, N failed".
// Failed cases are listed above that line by name with the first line of their message, so a
// log that only keeps its tail still says what broke. Above both, each layer's wall time (from
// layer-times.tsv, written by scripts/test.sh) and the run's total.
// Exits non-zero when anything failed or no test ran at all.
import { existsSync, readdirSync, readFileSync } from "node:fs";
import { join } from "node:path";

const dir = process.argv[2];
let passed = 0;
let skipped = 0;
const failures = [];
const attr = (tag, name) => {
  const m = tag.match(new RegExp(`\\b${name}="([^"]*)"`));
  return m ? unescape(m[1]) : "";
};
function unescape(text) {
  return text
    .replace(/&lt;/g, "<")
    .replace(/&gt;/g, ">")
    .replace(/&quot;/g, '"')
    .replace(/&apos;/g, "'")
    .replace(/&#(\d+);/g, (_, n) => String.fromCodePoint(Number(n)))
    .replace(/&#x([0-9a-f]+);/gi, (_, n) => String.fromCodePoint(Number.parseInt(n, 16)))
    .replace(/&amp;/g, "&");
}
for (const name of readdirSync(dir).filter((f) => f.endsWith(".xml")).sort()) {
  const xml = readFileSync(join(dir, name), "utf8");
  for (const m of xml.matchAll(/<testcase\b([^>]*?)(\/>|>([\s\S]*?)<\/testcase>)/g)) {
    const head = m[1];
    const body = m[3] ?? "";
    const failure = body.match(/<(failure|error)\b([^>]*)(?:\/>|>([\s\S]*?)<\/\1>)/);
    if (failure) {
      const message = attr(failure[2], "message") || unescape((failure[3] ?? "").trim());
      const firstLine = message.split("\n").find((l) => l.trim()) ?? "";
      failures.push(`${name}: ${attr(head, "classname")} › ${attr(head, "name")}\n    ${firstLine.slice(0, 300)}`);
    } else if (/<skipped\b/.test(body)) skipped++;
    else passed++;
  }
}
const timesFile = join(dir, "layer-times.tsv");
if (existsSync(timesFile)) {
  const rows = readFileSync(timesFile, "utf8")
    .split("\n")
    .filter((line) => line.trim())
    .map((line) => {
      const [name = "", seconds = "0", status = ""] = line.split("\t");
      return { name, seconds: Number(seconds) || 0, status };
    });
  const clock = (s) => `${Math.floor(s / 60)}:${String(s % 60).padStart(2, "0")}`;
  const width = Math.max(5, ...rows.map((r) => r.name.length));
  const total = rows.reduce((sum, r) => sum + r.seconds, 0);
  console.log("Wall time per layer (min:s):");
  for (const r of rows) {
    const mark = r.status === "ok" ? "" : `  (${r.status})`;
    console.log(`  ${r.name.padEnd(width)}  ${clock(r.seconds).padStart(6)}${mark}`);
  }
  console.log(`  ${"total".padEnd(width)}  ${clock(total).padStart(6)}`);
}
if (failures.length > 0) console.log(`Failed:\n${failures.map((f) => `  ${f}`).join("\n")}`);
console.log(`Tests: ${passed} passed, ${failures.length} failed${skipped ? `, ${skipped} skipped` : ""}`);
process.exit(failures.length === 0 && passed > 0 ? 0 : 1);
