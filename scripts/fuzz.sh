#!/usr/bin/env bash
# Builds every libFuzzer target (tests/fuzz/fuzz_*.cpp) with clang, ASan and
# UBSan into build-fuzz/ (or $RANVEKO_FUZZ_BUILD) and runs each in turn for
# SECONDS (default 60); names after SECONDS (exchange, csv_import…) build and
# run only those targets.
# Seeds come from tests/data/fuzz/<name>/; the corpus grows in
# build-fuzz/corpus/<name>/; a crash is copied into tests/data/fuzz/<name>/
# as a new fixture and the script fails.
set -euo pipefail
shopt -s nullglob
here=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
shift || true
only=("$@")
build=${RANVEKO_FUZZ_BUILD:-$here/build-fuzz}

packages=(clang libclang-rt-14-dev)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -eq 0 ]; then
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" \
      || { apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"; }
  else
    echo "Missing packages. Run as root: apt-get install -y ${missing[*]}" >&2
    exit 1
  fi
fi

cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DRANVEKO_FUZZ=ON >/dev/null
targets=()
for short in "${only[@]}"; do targets+=(--target "fuzz_$short"); done
cmake --build "$build" -j"$(nproc)" "${targets[@]}"

status=0
for src in "$here"/tests/fuzz/fuzz_*.cpp; do
  name=$(basename "$src" .cpp)
  short=${name#fuzz_}
  if [ ${#only[@]} -gt 0 ] && [[ ! " ${only[*]} " == *" $short "* ]]; then continue; fi
  seeds="$here/tests/data/fuzz/$short"
  corpus="$build/corpus/$short"
  artifacts="$build/artifacts/$short/"
  mkdir -p "$seeds" "$corpus" "$artifacts"
  args=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
        -artifact_prefix="$artifacts")
  [ -f "$here/tests/fuzz/$short.dict" ] && args+=(-dict="$here/tests/fuzz/$short.dict")
  echo "== $name: $seconds s"
  if ! QT_QPA_PLATFORM=offscreen "$build/tests/fuzz/$name" "${args[@]}" "$corpus" "$seeds" \
      > "$build/$name.log" 2>&1; then
    status=1
    grep -E 'ERROR|SUMMARY' "$build/$name.log" | head -5 || true
    for f in "$artifacts"*; do
      [ -e "$f" ] || continue
      cp "$f" "$seeds/"
      echo "kept $(basename "$f") as a fixture in tests/data/fuzz/$short/"
    done
  fi
  grep -E 'stat::number_of_executed_units|DONE' "$build/$name.log" | tail -2 || true
done
exit $status
