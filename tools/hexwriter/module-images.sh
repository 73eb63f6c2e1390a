#!/bin/sh
# Makes the peripheral modules' firmware images the driver's data ships (data/Tq4400/Firmware):
# filler bytes that carry, where the modules keep it, the software version the firmware check
# expects of each module; one image per module and controller, named as the firmware page names them.
# With --check, compares the folder's images with freshly made ones instead.
# usage: module-images.sh <hexwriter program> [--check] <folder>
set -eu
usage="usage: module-images.sh <hexwriter program> [--check] <folder>"
hexwriter=${1:?$usage}
check=
if [ "${2:-}" = --check ]; then
    check=1
    shift
fi
folder=${2:?$usage}
out=$folder
if [ -n "$check" ]; then
    out=$(mktemp -d)
    trap 'rm -rf "$out"' EXIT
fi
mkdir -p "$out"
seed=1
status=0
for controller in ATMEG8 AT4433; do
    for module in source:40 pv135_120:27 pvaps:37 moteur:26 pvdiapo:17; do
        name=${controller}_${module%:*}_v${module#*:}.hex
        "$hexwriter" --out "$out/$name" --size 1024 --seed $((0x40 + seed)) --version "${module#*:}"
        seed=$((seed + 1))
        if [ -n "$check" ] && ! cmp -s "$out/$name" "$folder/$name"; then
            echo "$folder/$name is not the image this script makes" >&2
            status=1
        fi
    done
done
exit $status
