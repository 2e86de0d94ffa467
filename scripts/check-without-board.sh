#!/usr/bin/env bash
# Follows the README's "Working without a board" headless, as CI does on a
# clean checkout: scripts/run.sh --sim in batch mode, with the README's demo
# script, which connects, downloads, uploads and compares. Fails unless the
# run's standard output shows the launch, the download and an equal compare
# and its status is 0.
set -euo pipefail
cd "$(dirname "$0")/.."
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cat > "$work/demo.scm" <<'SCRIPT'
_connect
_addselection 010000,0103FF
_fillmemory A5
_download
_upload
_compare
SCRIPT
status=0
TAMRIK_BATCH=1 scripts/run.sh --sim "$work/demo.scm" > "$work/out.txt" || status=$?
cat "$work/out.txt"
for line in "*Tamrik successfully launched" "*Download:  1024 bytes " "*Comparison:  1024 Bytes OK -  0 Bytes different"; do
  if ! grep -qxF -- "$line" "$work/out.txt"; then
    echo "check-without-board: no line \"$line\" in the run's output" >&2
    exit 1
  fi
done
if [ "$status" != 0 ]; then
  echo "check-without-board: the run ended with status $status" >&2
  exit 1
fi
echo "check-without-board: connected, downloaded and compared without a board"
