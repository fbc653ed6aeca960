#!/usr/bin/env bash
# Cuts the screen's font, kept in this folder so that building the page needs
# no font tools: DejaVu Sans Mono (Debian's fonts-dejavu-core) cut down to the
# 255 characters that code page 437 shows (src/terminal/terminal_charset.cpp)
# and compressed as WOFF2, with the font's licence beside it. Run it again
# only to change the font; it installs the tools it needs (fonttools pulls in
# about 100 MB).
#   web/font/cut-font.sh
set -euo pipefail
cd "$(dirname "$0")"

packages=(fonts-dejavu-core fonttools python3-brotli)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

cp437="U+0020-007E,U+00A0-00A3,U+00A5,U+00A7,U+00AA-00AC,U+00B0-00B2,U+00B5-00B7,U+00BA-00BD,U+00BF,\
U+00C4-00C7,U+00C9,U+00D1,U+00D6,U+00DC,U+00DF-00E2,U+00E4-00EF,U+00F1-00F4,U+00F6-00F7,\
U+00F9-00FC,U+00FF,U+0192,U+0393,U+0398,U+03A3,U+03A6,U+03A9,U+03B1,U+03B4-03B5,U+03C0,\
U+03C3-03C4,U+03C6,U+2022,U+203C,U+207F,U+20A7,U+2190-2195,U+21A8,U+2219-221A,U+221E-221F,\
U+2229,U+2248,U+2261,U+2264-2265,U+2302,U+2310,U+2320-2321,U+2500,U+2502,U+250C,U+2510,\
U+2514,U+2518,U+251C,U+2524,U+252C,U+2534,U+253C,U+2550-256C,U+2580,U+2584,U+2588,U+258C,\
U+2590-2593,U+25A0,U+25AC,U+25B2,U+25BA,U+25BC,U+25C4,U+25CB,U+25D8-25D9,U+263A-263C,U+2640,\
U+2642,U+2660,U+2663,U+2665-2666,U+266A-266B"

pyftsubset /usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf --unicodes="$cp437" --flavor=woff2 \
  --layout-features= --no-hinting --desubroutinize --output-file=DejaVuSansMono.woff2
cp /usr/share/doc/fonts-dejavu-core/copyright DejaVuSansMono-LICENSE.txt
echo "web/font: DejaVuSansMono.woff2 ($(stat -c %s DejaVuSansMono.woff2) bytes) and its licence"
