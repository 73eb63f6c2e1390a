#!/bin/sh
# Lays out a scanbench data root from the repository's data/: scanbench's own
# Constantes/ and Parametres/ at the top, the driver's files under Tq4400/.
# Files already in the root are kept (the settings a run wrote stay).
# usage: lay-out-root.sh <root> [repository]
set -eu
root=${1:?usage: lay-out-root.sh <root> [repository]}
repo=${2:-$(cd "$(dirname "$0")/../../.." && pwd)}
mkdir -p "$root/Tq4400"
cp -R -n "$repo/data/Constantes" "$repo/data/Parametres" "$root/"
cp -R -n "$repo/data/Tq4400/." "$root/Tq4400/"
