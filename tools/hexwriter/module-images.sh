#!/bin/sh
# Makes the simulated peripheral modules' firmware images: filler bytes that carry, where the
# modules keep it, the software version the firmware check expects of each module; one image per
# module and controller, named as the firmware pages and the driver constants name them. They go
# to a simulator's or a test's root only: never into data/ or the repository, so that images under
# the release names cannot be programmed into a real module by mistake.
# usage: module-images.sh <hexwriter program> <folder>
set -eu
usage="usage: module-images.sh <hexwriter program> <folder>"
hexwriter=${1:?$usage}
folder=${2:?$usage}
mkdir -p "$folder"
seed=1
for controller in ATMEG8 AT4433; do
    for module in source:40 pv135_120:27 pvaps:37 moteur:26 pvdiapo:17; do
        name=${controller}_${module%:*}_v${module#*:}.hex
        "$hexwriter" --out "$folder/$name" --size 1024 --seed $((0x40 + seed)) --version "${module#*:}"
        seed=$((seed + 1))
    done
done
