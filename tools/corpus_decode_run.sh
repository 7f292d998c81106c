#!/usr/bin/env bash
# Developer run: every Shift_JIS text of a corpus folder read as the viewer reads it, then converted
# with ICU's uconv into seven other encodings (byte-order marks prepended here; uconv adds none) and
# read again; each must give the original's store unit for unit.
# usage: tools/corpus_decode_run.sh BENCH_BINARY CORPUS_FOLDER
set -euo pipefail
bench=$1
corpus=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for f in "$corpus"/*.txt; do
  name=$(basename "$f" .txt)
  "$bench" decode "$f"
  uconv -f windows-31j -t UTF-8 "$f" >"$work/$name.utf8.txt"
  { printf '\xff\xfe'; uconv -f windows-31j -t UTF-16LE "$f"; } >"$work/$name.utf16le-bom.txt"
  uconv -f windows-31j -t UTF-16LE "$f" >"$work/$name.utf16le.txt"
  { printf '\xfe\xff'; uconv -f windows-31j -t UTF-16BE "$f"; } >"$work/$name.utf16be-bom.txt"
  { printf '\xff\xfe\x00\x00'; uconv -f windows-31j -t UTF-32LE "$f"; } >"$work/$name.utf32le-bom.txt"
  uconv -f windows-31j -t EUC-JP "$f" >"$work/$name.eucjp.txt"
  uconv -f windows-31j -t ISO-2022-JP "$f" >"$work/$name.iso2022jp.txt"
  "$bench" decode --reference "$f" "$work/$name".{utf8,utf16le-bom,utf16le,utf16be-bom,utf32le-bom,eucjp,iso2022jp}.txt
done
