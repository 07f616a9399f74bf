// Writes a one-case JUnit file for a check that is not itself a test runner
// (a build, a type check, a linter). Usage: junit-check.mjs FILE NAME yes|no [DETAIL]
import { writeFileSync } from "node:fs";
const [file, name, ok, detail = ""] = process.argv.slice(2);
const esc = (s) => s.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/"/g, "&quot;");
const failure = ok === "yes" ? "" : `<failure message="${esc(name)} failed">${esc(detail)}</failure>`;
writeFileSync(
  file,
  `<?xml version="1.0" encoding="UTF-8"?>\n<testsuites><testsuite name="checks" tests="1" failures="${ok === "yes" ? 0 : 1}"><testcase classname="checks" name="${esc(name)}">${failure}</testcase></testsuite></testsuites>\n`,
);
