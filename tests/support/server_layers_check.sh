#!/usr/bin/env bash
# Keeps the server's layers of docs/ARCHITECTURE.md true: routes → stores → storage. The layers
# under the domains (http/, storage/, security/) include no domain folder, and a store
# (*_store.h, *_store.cpp) includes nothing from http/, so another interface can use it. Prints
# every include that goes against them and fails.
set -euo pipefail
server="${1:?usage: server_layers_check.sh SOURCE_DIR}/server"

lower_layers=(http storage security)
failed=0

is_lower_layer() {
  local layer
  for layer in "${lower_layers[@]}"; do
    [[ "$1" == "$layer" ]] && return 0
  done
  return 1
}

# file:line:folder for every include of a folder of the server.
while IFS=: read -r file line included; do
  where="${file#"$server"/}:$line"
  folder=${where%%/*}
  [[ "$where" == */* ]] || continue
  [[ "$included" == "$folder" ]] && continue
  if is_lower_layer "$folder" && ! is_lower_layer "$included"; then
    echo "$where includes $included/: $folder/ is below the domains and includes none of them"
    failed=1
  fi
  if [[ "$(basename "$file")" == *_store.* && "$included" == http ]]; then
    echo "$where includes http/: a store does not know the protocol it is used through"
    failed=1
  fi
done < <(grep -rnoE --include='*.h' --include='*.cpp' '^[[:space:]]*#[[:space:]]*include[[:space:]]+"[a-z_]+/' "$server" |
           sed -E 's#^([^:]+):([0-9]+):.*"([a-z_]+)/$#\1:\2:\3#' | sort -t: -k1,1 -k2,2n)

exit "$failed"
