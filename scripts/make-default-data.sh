#!/usr/bin/env bash
# Writes the shipped data files of data/install/ from data/sources/ with the
# product's own writer. Run after changing a source; commit both.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cli=${1:-"$here/build/src/cli/ranveko-cli"}
src="$here/data/sources" dst="$here/data/install"
mkdir -p "$dst"
"$cli" pack --schema shtamp "$src/ranveko_vedaz_shtamp.csv" "$dst/ranveko_vedaz_shtamp.xml"
"$cli" pack --schema kat "$src/Kategorii.csv" "$dst/Kategorii.xml"
"$cli" pack --schema base "$src/ranveko_vedaz_baza.csv" "$dst/ranveko_vedaz_baza.xml"
"$cli" pack --schema mainshab "$src/ranveko_vedaz_OsnShab.csv" "$dst/ranveko_vedaz_OsnShab.xml"
"$cli" pack --schema shablines "$src/ranveko_vedaz_VspomShab.csv" "$dst/ranveko_vedaz_VspomShab.xml"
