#!/usr/bin/env bash
# Every tune of the shared iReal playlists read by us and by the converter
# ireal-musicxml, compared bar by bar.
#   ireal_peer.sh IMPORT_BARS PEERS_DIR CHARTS_DIR
set -euo pipefail
bars=$1 peers=$2 charts=$3/ireal
here=$(cd "$(dirname "$0")" && pwd)
command -v node >/dev/null || { echo "SKIPPED: node is not installed (scripts/setup-debian.sh installs it)"; exit 77; }
[ -d "$peers/node_modules/ireal-musicxml" ] || { echo "ireal-musicxml is not in $peers: run scripts/setup-debian.sh"; exit 1; }
[ -d "$charts" ] || { echo "SKIPPED: no shared charts at $charts"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
for file in "$charts"/*.txt; do
  "$bars" "$file" > "$work/ours.txt"
  echo "$(basename "$file"):"
  node "$here/ireal_peer.js" "$peers/node_modules" "$file" "$work/ours.txt" 2>/dev/null || status=1
done
exit $status
