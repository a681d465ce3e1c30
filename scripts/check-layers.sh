#!/usr/bin/env bash
# Fails when a file under src/ includes a folder of its own layer or above. The layers,
# lowest first (folders on one line are siblings and do not include each other), as the
# README states them highest first:
#   util
#   properties security
#   trace
#   transport
#   metro_ui    (records, messages, notification layer and dialogs: the agent reports with its
#               messages, and the dialogs need nothing of the agent)
#   metro
#   shell
#   tools
set -euo pipefail
cd "$(dirname "$0")/.."

declare -A rank=([util]=0 [properties]=1 [security]=1 [trace]=2 [transport]=3 [metro_ui]=4 [metro]=5
                 [shell]=6 [tools]=7)

status=0
while IFS= read -r file; do
  folder=${file#src/}
  folder=${folder%%/*}
  [ -n "${rank[$folder]+x}" ] || { echo "$file: folder '$folder' has no layer in $0" >&2; status=1; continue; }
  while IFS=: read -r line target; do
    [ "$target" = "$folder" ] && continue
    if [ -z "${rank[$target]+x}" ]; then
      echo "$file:$line: includes '$target/', which is no layer" >&2
      status=1
    elif [ "${rank[$target]}" -ge "${rank[$folder]}" ]; then
      echo "$file:$line: $folder/ must not include $target/ (not below it)" >&2
      status=1
    fi
  done < <(grep -n -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"/]+/' "$file" |
           sed -E 's/^([0-9]+):[^"]*"([^"/]+)\/.*/\1:\2/')
done < <(find src -type f \( -name '*.h' -o -name '*.cpp' \) | sort)

[ "$status" -eq 0 ] && echo "layers: every include points down"
exit "$status"
