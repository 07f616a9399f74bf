#!/usr/bin/env bash
# C++ unit tests built with AddressSanitizer and UndefinedBehaviorSanitizer (clang), fuzz targets
# included, without the desktop executable. Same private D-Bus session as scripts/test-cpp.sh.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
source "$ROOT/scripts/test-cpp.sh"
RESULTS_DIR="${RESULTS_DIR:-$ROOT/build/test-results}"
mkdir -p "$RESULTS_DIR"
ASAN_DIR="$ROOT/build/asan"

# clang 14 is the toolchain whose sanitizer and libFuzzer runtimes Debian ships here.
CXX_COMPILER="${ASAN_CXX_COMPILER:-clang++-14}" C_COMPILER="${ASAN_C_COMPILER:-clang-14}" \
  CMAKE_BUILD_TYPE=Debug configure_native "$ASAN_DIR" -DVANTORO_SANITIZE=ON \
  -DVANTORO_BUILD_SHELL_APP=OFF -DVANTORO_FUZZ=ON || { log "configuring the sanitized build failed"; exit 1; }
# Only what the tests run (test executables, fuzz targets, the service the executable test
# starts) and their libraries; benchmarks and tools no test uses are left out. When the test
# list cannot be read, everything is built.
mapfile -t targets < <(node "$ROOT/scripts/test-targets.mjs" "$ASAN_DIR")
log "building the sanitized tests in ${ASAN_DIR#$ROOT/}: ${targets[*]:-everything}"
target_args=()
[ ${#targets[@]} -gt 0 ] && target_args=(--target "${targets[@]}")
cmake --build "$ASAN_DIR" --parallel "$(nproc)" "${target_args[@]}" \
  || { log "the sanitized build failed"; exit 1; }
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:strict_string_checks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
log "running C++ tests under ASan/UBSan"
run_ctest_in_session "$ASAN_DIR" "$RESULTS_DIR/cpp-asan.xml"
