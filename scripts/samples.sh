#!/usr/bin/env bash
# Unpacks real code tables and the frameworks' dump tools from Debian packages into build/samples
# (apt-get download + dpkg-deb -x: nothing is installed into the system). The format tests read
# them from there. Run by scripts/test; safe to run again (it skips what is already unpacked).
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
SAMPLES="$ROOT/build/samples"

# Tables, then the dump tools (mb2txt, scim-make-table) with the libraries they load.
PACKAGES=(
  rime-data-wubi ibus-table-wubi fcitx-table-wubi scim-tables-zh openvanilla-imgeneric-data-zh-tw
  rime-data-cangjie5 ibus-table-yong fcitx-table-zhengma ibus-table-cangjie5 fcitx-table-cangjie5
  fcitx-table-zhengma-large
  fcitx-tools libfcitx-utils0 scim-modules-table libscim8v5 libltdl7
)

# A traditional-character article: the Debian New Maintainers' Guide (maint-guide-zh-cn, which
# scripts/setup.sh installs) turned into traditional characters by OpenCC's s2t (package opencc).
# Left out when either is missing; the tests that read it then say so and skip.
make_traditional_article() {
  local guide=/usr/share/doc/maint-guide-zh-cn/maint-guide.zh-cn.txt.gz
  local out="$SAMPLES/traditional_article.txt"
  [ -s "$out" ] && return 0
  command -v opencc >/dev/null && [ -f "$guide" ] || return 0
  mkdir -p "$SAMPLES"
  zcat "$guide" | opencc -c s2t.json > "$out.tmp" && mv "$out.tmp" "$out"
}

stamp="$SAMPLES/.unpacked"
wanted="${PACKAGES[*]}"
if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$wanted" ]; then
  make_traditional_article
  exit 0
fi

rm -rf "$SAMPLES"
mkdir -p "$SAMPLES/debs" "$SAMPLES/root"
cd "$SAMPLES/debs"
if ! apt-get download "${PACKAGES[@]}" >/dev/null 2>&1; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update >/dev/null
  apt-get download "${PACKAGES[@]}" >/dev/null
fi
for deb in *.deb; do
  dpkg-deb -x "$deb" "$SAMPLES/root"
done
echo "$wanted" > "$stamp"
make_traditional_article
echo "Unpacked sample tables into $SAMPLES/root"
