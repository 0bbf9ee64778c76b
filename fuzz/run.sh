#!/usr/bin/env bash
# Builds the .res reader's fuzz target in build-fuzz/ and runs it for N seconds
# (default 30), seeded with the resource file fixtures. Where clang or its
# fuzzer runtime is missing it says so and succeeds.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}
cxx=$(command -v clang++ || true)
probe='extern "C" int LLVMFuzzerTestOneInput(const unsigned char *, unsigned long) { return 0; }'
if [ -z "$cxx" ] ||
  ! echo "$probe" | "$cxx" -x c++ -fsanitize=fuzzer,address,undefined -o /dev/null - 2>/dev/null; then
  echo "fuzz: skipped (needs clang++ with its fuzzer runtime, Debian: clang libclang-rt-dev)"
  exit 0
fi
cmake -S fuzz -B build-fuzz -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-fuzz -j"$(nproc)"
# New inputs go to a scratch folder; the committed seeds stay as they are.
mkdir -p build-fuzz/corpus
build-fuzz/fuzz_resfile -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
  build-fuzz/corpus tests/fixtures/res
