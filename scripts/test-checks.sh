#!/usr/bin/env bash
# Static checks: interface type check and linters, C++ formatting. Each is one JUnit case.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
rc=0
check() {
  local name="$1"; shift
  local out; out=$("$@" 2>&1); local status=$?
  if [ $status -eq 0 ]; then node "$ROOT/scripts/junit-check.mjs" "$RESULTS_DIR/check-$name.xml" "$name" yes
  else printf '%s\n' "$out" | tail -40 >&2
    node "$ROOT/scripts/junit-check.mjs" "$RESULTS_DIR/check-$name.xml" "$name" no "$(printf '%s' "$out" | tail -40)"; rc=1; fi
}
cd "$ROOT/ui"
check typecheck node_modules/.bin/tsc --noEmit -p tsconfig.json
check oxlint node_modules/.bin/oxlint src tests
check biome node_modules/.bin/biome check src tests
cd "$ROOT"
cpp_files=$(git ls-files -- 'shell/*.cpp' 'shell/*.hpp' 'shell/*.h' 'service/*.cpp' 'service/*.hpp' 'service/*.h' | grep -v '/generated/' || true)
check clang-format bash -c "[ -z \"\$1\" ] || clang-format --dry-run --Werror \$1" _ "$cpp_files"
exit $rc
