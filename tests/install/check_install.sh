#!/usr/bin/env bash
# Installs the build tree into a temporary prefix and checks what a user's
# system gets: the program, its resources, the desktop entry and the icons.
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
fail=0
for f in bin/voltrane libexec/voltrane/voltrane-app \
         share/voltrane/resources/texts/en/texts.txt \
         share/voltrane/resources/fonts/en/tt0246m.ttf \
         share/voltrane/resources/fonts/en/tt0247m.ttf \
         share/voltrane/resources/images/en/main/GUI_MAIN_SCREEN.png \
         share/voltrane/resources/sounds/en/click_100ms_sel.wav \
         share/applications/voltrane.desktop \
         share/icons/hicolor/48x48/apps/voltrane.png; do
  if [[ ! -e "$prefix/$f" ]]; then echo "missing after install: $f"; fail=1; fi
done
[[ -x "$prefix/bin/voltrane" ]] || { echo "bin/voltrane is not executable"; fail=1; }
grep -q '^Exec=voltrane' "$prefix/share/applications/voltrane.desktop" || { echo "desktop entry without Exec"; fail=1; }
exit $fail
