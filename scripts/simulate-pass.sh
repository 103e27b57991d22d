#!/usr/bin/env bash
# Writes a raw log into a new file line by line, one line every half second
# (or every SECONDS given), as a demodulator does during a pass: for trying
# File, Follow and orbilog-decode --follow.
#   bash scripts/simulate-pass.sh SOURCE-LOG TARGET-LOG [SECONDS]
set -euo pipefail
if [[ $# -lt 2 ]]; then
    echo "usage: $0 SOURCE-LOG TARGET-LOG [SECONDS]" >&2
    exit 2
fi
source_log=$1
target_log=$2
pause=${3:-0.5}
: > "$target_log"
while IFS= read -r line || [[ -n $line ]]; do
    printf '%s\n' "$line" >> "$target_log"
    sleep "$pause"
done < "$source_log"
