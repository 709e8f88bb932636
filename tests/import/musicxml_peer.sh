#!/usr/bin/env bash
# The shared MusicXML scores read by us and by python's XML reader, compared.
#   musicxml_peer.sh IMPORT_BARS CHARTS_DIR
set -euo pipefail
bars=$1 charts=$2/musicxml
here=$(cd "$(dirname "$0")" && pwd)
command -v python3 >/dev/null || { echo "SKIPPED: python3 is not installed"; exit 77; }
[ -d "$charts" ] || { echo "SKIPPED: no shared charts at $charts"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
for score in "$charts"/*.musicxml; do
  "$bars" "$score" > "$work/ours.txt"
  echo "$(basename "$score"):"
  python3 "$here/musicxml_peer.py" "$score" "$work/ours.txt" || status=1
done
exit $status
