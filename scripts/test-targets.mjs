// Prints, one per line, the build targets that the tests of a configured CMake build folder run:
// the executables a test's command line names inside the build folder, and the executables whose
// test lists GoogleTest discovers after they are built. Libraries come along as dependencies.
// Reads the test files CMake writes at configure time, so nothing needs to be built first.
// Prints nothing when it cannot tell, so the caller builds everything.
//   node scripts/test-targets.mjs <build folder>
import { execFileSync } from "node:child_process";
import { readdirSync, readFileSync } from "node:fs";
import { basename, join, resolve } from "node:path";

const dir = resolve(process.argv[2] ?? ".");

/** Every CTestTestfile.cmake under the build folder. */
function testFiles(folder) {
  const found = [];
  for (const entry of readdirSync(folder, { withFileTypes: true })) {
    const path = join(folder, entry.name);
    if (entry.isDirectory() && entry.name !== "CMakeFiles") found.push(...testFiles(path));
    else if (entry.name === "CTestTestfile.cmake") found.push(path);
  }
  return found;
}

try {
  // Every target of the build: Ninja has one ordering rule per target, named after it.
  const known = new Set();
  const targets = execFileSync("ninja", ["-C", dir, "-t", "targets", "all"], {
    encoding: "utf8",
    stdio: ["ignore", "pipe", "ignore"],
  });
  for (const line of targets.split("\n")) {
    const m = line.match(/^cmake_object_order_depends_target_(\S+): phony$/);
    if (m?.[1]) known.add(m[1]);
  }
  const wanted = new Set();
  for (const file of testFiles(dir)) {
    const text = readFileSync(file, "utf8");
    // gtest_discover_tests: include(".../<target>[1]_include.cmake")
    for (const m of text.matchAll(/include\("[^"]*\/([^/"[]+)\[\d+\]_include\.cmake"\)/g)) {
      wanted.add(m[1]);
    }
    // add_test(name "command" "args"...): any argument that is a file of the build folder.
    for (const line of text.split("\n").filter((l) => l.startsWith("add_test("))) {
      for (const m of line.matchAll(/"([^"]*)"/g)) {
        if (m[1].startsWith(`${dir}/`)) wanted.add(basename(m[1]));
      }
    }
  }
  const names = [...wanted].filter((name) => known.has(name)).sort();
  if (names.length > 0) console.log(names.join("\n"));
} catch {
  // Unknown: the caller builds everything.
}
