#!/usr/bin/env bash
# Builds the programs and starts the viewer on FILE (or on the bundled sample text). JOBS limits the
# parallel build (default: every processor). Only the programs and their data are built; ./test.sh builds
# and runs the tests.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
file="${1:-$here/samples/sample.txt}"
[ -e "$file" ] && file="$(realpath "$file")"
"$here/scripts/deps.sh"
# Presets are found from the working folder, so build from the checkout whatever folder we run in.
log="$here/build/run-build.log"
mkdir -p "$here/build"
(cd "$here" && cmake --preset release >"$log" 2>&1) || { cat "$log" >&2; exit 1; }
# One line of progress, rewritten in place; the whole output stays in the log for when the build fails.
progress() {
  local line
  while IFS= read -r line; do
    printf '%s\n' "$line" >>"$log"
    if [[ "$line" =~ ^\[([0-9]+)/([0-9]+)\] ]]; then
      printf '\rBuilding the programs: %s of %s steps' "${BASH_REMATCH[1]}" "${BASH_REMATCH[2]}" >&2
    fi
  done
}
if ! (cd "$here" && cmake --build --preset release --target programs -j"${JOBS:-$(nproc)}" 2>&1) | progress; then
  printf '\n' >&2
  tail -n 40 "$log" >&2
  echo "run.sh: the build failed; the whole output is in $log" >&2
  exit 1
fi
printf '\rBuilding the programs: done%20s\n' '' >&2
# A first run starts from the bundled settings (vertical writing); an existing INI is never touched.
ini="$here/build/release/bin/RektaViewer.ini"
if [ ! -e "$ini" ]; then
  { printf '\xff\xfe'; iconv -f UTF-8 -t UTF-16LE "$here/samples/first_run.ini"; } >"$ini.new" && mv "$ini.new" "$ini"
fi
run=()
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ "${REKTA_UI:-}" != "headless" ]; then
  run=(xvfb-run -a -s "-screen 0 1280x1024x24")
fi
exec "${run[@]}" "$here/build/release/bin/RektaViewer" "$file" "${@:2}"
