#!/usr/bin/env bash
# Runs the benchmarks and prints each target as a ratio against its baseline
# measured in the same run.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/setup.sh" >/dev/null
b="$here/build/bench"
out=$(mktemp)
"$b/bench_table" --benchmark_format=json --benchmark_min_time=0.5 >"$out"
tmp=$(mktemp --suffix=.xml)
"$b/bench_table" --make "$tmp"
peak=$("$b/bench_table" --peak "$tmp")
rm -f "$tmp"
python3 - "$out" "$peak" <<'PY'
import json, sys
runs = {b["name"].removesuffix("/real_time"): b for b in json.load(open(sys.argv[1]))["benchmarks"]}
ms = lambda n: runs[n]["real_time"] if runs[n]["time_unit"] == "ms" else None
mbs = lambda n: runs[n].get("bytes_per_second", 0) / 1e6
for n in runs:
    print(f"{n:28s} {ms(n):9.2f} ms  {mbs(n):8.1f} MB/s")
xml, lint, binary = ms("BM_LoadXmlUtf8"), ms("BM_XmllintUtf8"), ms("BM_LoadBinary")
peak = int(sys.argv[2].split()[3]) / 1024
checks = [
    ("XML load / libxml2 parse (<= 2)", xml / lint, xml / lint <= 2),
    ("binary load / XML load (< 1)", binary / ms("BM_LoadXml"), binary < ms("BM_LoadXml")),
    ("sort by Name, ms (<= 100)", ms("BM_SortByName"), ms("BM_SortByName") <= 100),
    ("sort by Name, every name different, ms (<= 100)", ms("BM_SortByNameAllDistinct"),
     ms("BM_SortByNameAllDistinct") <= 100),
    ("grouping filter, ms (<= 20)", ms("BM_GroupingFilter"), ms("BM_GroupingFilter") <= 20),
    ("peak memory, MB (<= 150)", peak, peak <= 150),
]
for name, value, ok in checks:
    print(f"{'ok  ' if ok else 'MISS'} {name}: {value:.2f}")
PY
rm -f "$out"

# The printed form of 10,000 lines: preparing and showing the first sheet,
# the PDF export against the same cells drawn with ReportLab, and memory.
out=$(mktemp)
cells=$(mktemp --suffix=.json)
baseline_pdf=$(mktemp --suffix=.pdf)
"$b/bench_print" --benchmark_format=json --benchmark_min_time=0.5 >"$out"
preview=$("$b/bench_preview" --benchmark_format=json --benchmark_min_time=0.5 | python3 -c \
  'import json, sys; print(json.load(sys.stdin)["benchmarks"][0]["real_time"])')
"$b/bench_print" --cells "$cells"
baseline=$(/usr/bin/python3 "$here/bench/print_baseline.py" "$cells" "$baseline_pdf")
peak=$("$b/bench_print" --peak)
rm -f "$cells" "$baseline_pdf"
python3 - "$out" "$baseline" "$peak" "$preview" <<'PY'
import json, sys
runs = {b["name"].split("/")[0]: b for b in json.load(open(sys.argv[1]))["benchmarks"]}
ms = lambda n: runs[n]["real_time"]
show, pdf = ms("BM_PrepareAndShowFirst"), ms("BM_Pdf")
baseline = float(sys.argv[2]) * 1000
peak = int(sys.argv[3].split()[5]) / 1024
preview = float(sys.argv[4])
print(f"prepare + first sheet {show:.1f} ms, preview window {preview:.1f} ms, PDF {pdf:.0f} ms, "
      f"ReportLab {baseline:.0f} ms, peak {peak:.0f} MB")
checks = [
    ("prepare 455 sheets and draw the first, ms (<= 500)", show, show <= 500),
    ("\"Печать\" of 10,000 lines to the preview's first sheet, ms (<= 500)", preview, preview <= 500),
    ("ReportLab / PDF export (>= 5)", baseline / pdf, baseline / pdf >= 5),
    ("peak memory of the PDF export, MB (<= 300)", peak, peak <= 300),
]
for name, value, ok in checks:
    print(f"{'ok  ' if ok else 'MISS'} {name}: {value:.2f}")
PY
rm -f "$out"

# Import of 100,000 lines: a spreadsheet against the CSV of the same lines.
out=$(mktemp)
"$b/bench_import" --benchmark_format=json --benchmark_min_time=0.5 >"$out"
python3 - "$out" <<'PY'
import json, sys
runs = {b["name"].split("/")[0]: b["real_time"] for b in json.load(open(sys.argv[1]))["benchmarks"]}
for n, t in runs.items():
    print(f"{n:28s} {t:9.1f} ms")
csv = runs["BM_ReadCsv"]
checks = [
    ("XLSX import / CSV import (<= 1.5)", runs["BM_ReadXlsx"] / csv, runs["BM_ReadXlsx"] <= 1.5 * csv),
    ("ODS import / CSV import (<= 1.5)", runs["BM_ReadOds"] / csv, runs["BM_ReadOds"] <= 1.5 * csv),
]
for name, value, ok in checks:
    print(f"{'ok  ' if ok else 'MISS'} {name}: {value:.2f}")
PY
rm -f "$out"

# Batch commands in their windows against the same commands in the core:
# each within 5 x the core's time + 50 ms and under its own goal.
"$b/bench_windows" 2>/dev/null || true

# The undo history: what 100 transfers of 20,000 lines keep on top of the
# table, and the undo of one, right after it and after a save.
"$b/bench_history" || true
