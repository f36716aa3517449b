#!/usr/bin/env bash
# Installs the build tree into a temporary prefix and checks what a user's
# system gets: the program, its resources, the desktop entry and the icons,
# in the build's install folders: check_install.sh BUILD BINDIR LIBEXECDIR DATADIR DATAROOTDIR.
set -euo pipefail
build=$1 bindir=$2 libexecdir=$3 datadir=$4 datarootdir=$5
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
fail=0
for f in "$bindir/voltrane" "$libexecdir/voltrane/voltrane" \
         "$datadir/voltrane/resources/texts/en/texts.txt" \
         "$datadir/voltrane/resources/fonts/en/tt0246m.ttf" \
         "$datadir/voltrane/resources/fonts/en/tt0247m.ttf" \
         "$datadir/voltrane/resources/images/en/main/GUI_MAIN_SCREEN.png" \
         "$datadir/voltrane/resources/sounds/en/click_100ms_sel.wav" \
         "$datarootdir/applications/voltrane.desktop" \
         "$datarootdir/icons/hicolor/48x48/apps/voltrane.png"; do
  if [[ ! -e "$prefix/$f" ]]; then echo "missing after install: $f"; fail=1; fi
done
for f in "$bindir/voltrane" "$libexecdir/voltrane/voltrane"; do
  [[ -x "$prefix/$f" ]] || { echo "$f is not executable"; fail=1; }
done
# The packager's layout of the install test is a component of its own.
if [[ $libexecdir != lib/x86_64-linux-gnu && -e "$prefix/lib/x86_64-linux-gnu/voltrane" ]]; then
  echo "a plain install placed the install test's second layout"; fail=1
fi
grep -q '^Exec=voltrane' "$prefix/$datarootdir/applications/voltrane.desktop" || { echo "desktop entry without Exec"; fail=1; }
exit $fail
