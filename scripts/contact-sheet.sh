#!/usr/bin/env bash
# A contact sheet of the photos a run wrote: every scanNNNN.jpg of the folder, small, in file order,
# six to a row, each under its file name, so that a look shows which picture each photo holds and
# whether anything of the film around it (gap, perforations, film base, the next frame) came along.
# usage: contact-sheet.sh [photos folder (default out)] [sheet file (default <folder>/contact-sheet.jpg)]
set -euo pipefail
folder=${1:-out}
sheet=${2:-$folder/contact-sheet.jpg}
if ! command -v montage >/dev/null; then
  echo "contact-sheet: ImageMagick's montage is not installed (make deps installs it)" >&2
  exit 1
fi
shopt -s nullglob
photos=("$folder"/scan[0-9][0-9][0-9][0-9].jpg)
if [ ${#photos[@]} -eq 0 ]; then
  echo "contact-sheet: no scanNNNN.jpg in $folder" >&2
  exit 1
fi
# Each photo keeps its own proportions inside a 240 x 320 cell on a grey ground, so that a photo
# taller or wider than its neighbours shows as such. The decoder reduces each photo as it reads it:
# two dozen photos at full size pass ImageMagick's default memory limits.
montage -define jpeg:size=480x640 -label '%t' "${photos[@]}" -auto-orient -font DejaVu-Sans -pointsize 14 \
  -geometry 240x320+6+6 -tile 6x -background '#808080' -quality 90 "$sheet"
echo "Contact sheet of ${#photos[@]} photos: $sheet"
