#!/usr/bin/env bash
# Builds the programs and starts the viewer on FILE (or on the bundled sample text). JOBS limits the
# parallel build (default: every processor).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
file="${1:-$here/samples/sample.txt}"
[ -e "$file" ] && file="$(realpath "$file")"
"$here/scripts/deps.sh"
# Presets are found from the working folder, so build from the checkout whatever folder we run in.
(cd "$here" && cmake --preset release >/dev/null && cmake --build --preset release -j"${JOBS:-$(nproc)}" >/dev/null)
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
