#!/usr/bin/env bash
# Generates the locales the tests run the library under, when they are
# missing: de_DE (decimal comma) and ps_AF (a two-byte decimal separator).
# Needs the locales package (scripts/deps.sh). Uses sudo when not run as root.
set -euo pipefail
sudo=()
if [ "$(id -u)" -ne 0 ]; then sudo=(sudo); fi
for name in de_DE ps_AF; do
  if ! locale -a 2>/dev/null | grep -qix "$name\.utf-\?8"; then
    echo "Generating the locale $name.UTF-8"
    "${sudo[@]}" localedef -i "$name" -f UTF-8 "$name.UTF-8"
  fi
done
