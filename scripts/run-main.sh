#!/usr/bin/env bash
# The main job: the host program zscan drives a whole prescan and scan through the driver, on the
# default simulated scanner with its 135 film, at high resolution, with spk defect removal and the
# film exposure analysis, into ./out/.
# usage: run-main.sh [build folder] [zscan options...]
set -euo pipefail
build_dir=${1:-build/release}
shift || true
repo=$(cd "$(dirname "$0")/.." && pwd)
zscan="$build_dir/bin/zscan"
if [ ! -x "$zscan" ]; then
  echo "run-main: $zscan is not built" >&2
  exit 1
fi

# The run's data root, laid out from data/ as scanbench's is (settings a run wrote stay; the analysis
# files go to Constantes/AnalysisParams and Parametres/AnalysisParams), and its
# scanner: a device profile naming the simulated film, found in data/sim.
run_dir=$(mkdir -p "$build_dir/zscan-run" && cd "$build_dir/zscan-run" && pwd)
"$repo/scanbench/app/lay-out-root.sh" "$run_dir/root" "$repo"
mkdir -p "$run_dir/devices"
cat > "$run_dir/devices/TQ4400.ini" <<'PROFILE'
; The scanner of the main job: the simulated TQ4400 on USB, in its boot monitor until the driver
; downloads the firmware, with a 24-exposure colour negative 135 film in its 135 carrier.
[Device]
Name=TQ4400
Carrier=135
Film=135-neg-24
PROFILE

# The analysis partner's registry values (the Orbel engine's button scales and its rendering key)
# in a store file of the run's own, never the user's: an existing one is kept, as the engine writes
# its working folder there.
registry="$run_dir/registry.ini"
if [ ! -f "$registry" ]; then
  cat > "$registry" <<'REGISTRY'
[HKEY_LOCAL_MACHINE\Software\Merix\DariRid\MerixOrb]
NeutralButtonScale=dword:000003e8
ColourButtonScale=dword:00000000
[HKEY_LOCAL_MACHINE\Software\Merix\DariRid\Render\Control\Orbel]
REGISTRY
fi

export TQ4400_ROOT="$run_dir/root"
export TQ4400_REGISTRY="$registry"
export TQ4400_DEVICES="$run_dir/devices"
export TQ4400_FILMS="$repo/data/sim"
echo "Data root $TQ4400_ROOT, scanner profiles in $TQ4400_DEVICES, registry $TQ4400_REGISTRY"
# zscan lists the defects spk removed from each photo with the photos.
exec "$zscan" --resolution high --defect-removal spk --analysis film --output out "$@"
