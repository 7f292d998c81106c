#!/usr/bin/env python3
"""Checks the line numbers of kibGrep's hits against the files themselves.

Runs `rekta-bench grep FOLDER WORD --hits` for each word and, for every row, reads line N of the row's
file (Shift_JIS, split at CR LF, CR or LF) and tells whether that line holds the word once ruby (《…》
and its ｜) and notes (［＃…］) are taken out. Prints one line per word and a total.

usage: grep_line_check.py BENCH FOLDER WORD...
"""
import re
import subprocess
import sys

MARKUP = re.compile(r"《[^》]*》|［＃[^］]*］|｜")


def file_lines(path, cache={}):
    if path not in cache:
        data = open(path, "rb").read().decode("cp932", errors="replace")
        cache[path] = re.split(r"\r\n|\r|\n", data)
    return cache[path]


def main():
    if len(sys.argv) < 4:
        print(__doc__)
        return 2
    bench, folder, words = sys.argv[1], sys.argv[2], sys.argv[3:]
    total = holding = 0
    for word in words:
        out = subprocess.run([bench, "grep", folder, word, "--hits", "--threads", "4"], capture_output=True,
                             text=True, env={"ASAN_OPTIONS": "detect_leaks=0"}).stdout
        rows = good = 0
        for row in out.splitlines()[1:]:
            fields = row.split("\t")
            if len(fields) < 6:
                continue
            path, line = fields[1], int(fields[4])
            rows += 1
            lines = file_lines(path)
            if 1 <= line <= len(lines) and word in MARKUP.sub("", lines[line - 1]):
                good += 1
            else:
                print(f"  {path}:{line} does not hold {word}", file=sys.stderr)
        print(f"word={word} rows={rows} line_holds_word={good}")
        total += rows
        holding += good
    print(f"total rows={total} line_holds_word={holding} other={total - holding}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
