#!/usr/bin/env bash
# Each folder of a layered tree may include only the floors below it: names the files of FOLDER whose
# includes reach a floor above their own, and fails if there is one. Test files (under a tests/ folder)
# are not held to it.
# usage: check-floors.sh FOLDER FLOOR... (the floors bottom to top: each a subfolder of FOLDER and the
# prefix its headers are included by, as "FLOOR/Name.h")
# exit: 0 in order, 1 an include reaches a floor above, 2 a usage error or a floor missing
set -uo pipefail
folder=${1:?usage: check-floors.sh FOLDER FLOOR...}
shift
floors=("$@")
[ ${#floors[@]} -gt 0 ] || { echo "check-floors: no floors given for $folder" >&2; exit 2; }
[ -d "$folder" ] || { echo "check-floors: no folder $folder" >&2; exit 2; }
cd "$folder" || exit 2

status=0
for ((i = 0; i < ${#floors[@]}; i++)); do
  floor=${floors[i]}
  [ -d "$floor" ] || { echo "check-floors: no floor $folder/$floor" >&2; status=2; continue; }
  above=("${floors[@]:i+1}")
  [ ${#above[@]} -gt 0 ] || continue
  pattern="^[[:space:]]*#[[:space:]]*include[[:space:]]*[\"<]($(IFS='|'; echo "${above[*]}"))/"
  # Paths are taken from inside FOLDER, so that a tests/ above it exempts nothing.
  while IFS= read -r hit; do
    echo "$folder/$hit  ($floor includes a floor above it)"
    [ $status -ne 0 ] || status=1
  done < <(find "$floor" -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.cpp' -o -name '*.inc' \) \
             -not -path '*/tests/*' -print0 | sort -z | xargs -0 -r grep -nE "$pattern" /dev/null)
done
if [ $status -eq 0 ]; then
  echo "check-floors: $folder keeps its order (${floors[*]})"
fi
exit $status
