#!/bin/sh
# Lays out a scanbench data root from the repository's data/: scanbench's own
# Constantes/ and Parametres/ at the top, the driver's files under Tq4400/.
# Given the build's folder of simulated module images (tools/hexwriter), puts
# them where the driver constants (Tq4400/Firmware/) and the Modules page's
# default paths (HEX/) name them, with the scanner's own firmware under the
# Boot page's default names: such a root is the simulator's only.
# Given the build's Help/ folder (the diagnostic tests' help pages it wrote),
# copies it into the root, replacing older pages.
# Files already in the root are kept (the settings a run wrote stay).
# usage: lay-out-root.sh <root> [repository] [module images folder] [help folder]
set -eu
root=${1:?usage: lay-out-root.sh <root> [repository] [module images folder] [help folder]}
repo=${2:-$(cd "$(dirname "$0")/../.." && pwd)}
images=${3:-}
help=${4:-}
mkdir -p "$root/Tq4400"
cp -R -n "$repo/data/Constantes" "$repo/data/Parametres" "$root/"
cp -R -n "$repo/data/Tq4400/." "$root/Tq4400/"
if [ -n "$images" ]; then
    mkdir -p "$root/Tq4400/Firmware" "$root/HEX"
    cp -n "$images"/*.hex "$root/Tq4400/Firmware/"
    cp -n "$images"/*.hex "$root/HEX/"
    # The Boot page's default CPU and ACEX files, under the names the program's defaults give them.
    defaults="$repo/scanbench/shell/data/scanbench_default.ini"
    for pair in EMBARQUE:TQ44RAM.hex ACEX:ACEX.hex; do
        name=$(grep "^${pair%%:*}=" "$defaults" | head -n 1 | sed 's/.*\\//' | tr -d '\r')
        if [ -n "$name" ]; then cp -n "$root/Tq4400/Firmware/${pair#*:}" "$root/HEX/$name"; fi
    done
fi
if [ -n "$help" ]; then
    mkdir -p "$root/Help"
    cp -R "$help/." "$root/Help/"
fi
