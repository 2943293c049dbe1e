#!/usr/bin/env bash
# Keeps the feature layers of docs/ARCHITECTURE.md true: a feature includes only the features it
# may use, and app/core includes none. Prints every include that goes against them and fails.
set -euo pipefail
app="${1:?usage: feature_layers_check.sh SOURCE_DIR}/app"

# What each feature may include besides itself, from the bottom up.
declare -A may_include=(
  [auth]=""
  [songs]="auth"
  [player]="songs auth"
  [upload]="songs auth"
  [downloads]="player songs auth"
  [remote]="player songs auth"
  [playlists]="downloads player songs auth"
  [library]="playlists downloads remote upload player songs auth"
  [home]="library playlists downloads remote upload player songs auth"
)

failed=0
complain() {
  echo "$1"
  failed=1
}

for folder in "$app"/features/*/; do
  feature=$(basename "$folder")
  [[ -v "may_include[$feature]" ]] || complain "app/features/$feature: a feature without a layer; add it to $0"
done

# file:line:feature for every include of a feature.
while IFS=: read -r file line included; do
  where="${file#"$app"/}:$line"
  case "$where" in
  core/*)
    complain "$where includes features/$included: app/core includes no feature"
    ;;
  features/*)
    feature=${where#features/}
    feature=${feature%%/*}
    [[ "$included" == "$feature" ]] && continue
    [[ " ${may_include[$feature]-} " == *" $included "* ]] ||
      complain "$where includes features/$included, which is not below $feature"
    ;;
  esac
done < <(grep -rnoE --include='*.h' --include='*.cpp' '^[[:space:]]*#[[:space:]]*include[[:space:]]+"features/[a-z_]+/' \
           "$app/core" "$app/features" | sed -E 's#^([^:]+):([0-9]+):.*features/([a-z_]+)/$#\1:\2:\3#')

exit "$failed"
