#!/usr/bin/env bash
# Checks, after a build, that scripts/deps.sh (all its lists) installs
# everything the build used. Every system file the build read (the headers in
# the compilers' dependency files, the CMake package files of the *_DIR entries in
# CMakeCache.txt, the libraries in the link commands) must belong to a Debian
# package that deps.sh names, or that a named package pulls in through
# Depends or Pre-Depends alone: deps.sh installs without Recommends, so a
# package that only a Recommends brings is missing on a fresh machine.
# Lists the missing packages, with a file of each, and fails when there are any.
#
# usage: scripts/check-deps.sh BUILD_DIR [INSTALL_SCRIPT]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:?usage: check-deps.sh BUILD_DIR [INSTALL_SCRIPT]}
script=${2:-$root/scripts/deps.sh}
if [ ! -f "$build/CMakeCache.txt" ]; then
  echo "check-deps: $build is not a configured CMake build folder" >&2
  exit 2
fi

# Every array of the install script named like packages=( ... ), such as
# run_packages and test_packages: together, what a full install brings.
named=()
while read -r package; do if [ -n "$package" ]; then named+=("$package"); fi; done < <(
  bash -c 'eval "$(awk "/^[A-Za-z_]*packages=\\(/ { on = 1 } on { print } on && /\\)/ { on = 0 }" "$1")"
           for name in $(compgen -A arrayvar | grep -E "^[A-Za-z_]*packages\$"); do
             declare -n list=$name
             printf "%s\n" "${list[@]}"
             unset -n list
           done' _ "$script")
if ((${#named[@]} == 0)); then
  echo "check-deps: no packages=( ... ) array in $script" >&2
  exit 2
fi

# What the named packages bring: every package the recursion reaches.
declare -A installed=()
while read -r package; do
  installed[$package]=1
done < <(apt-cache depends --recurse --no-recommends --no-suggests --no-conflicts --no-breaks \
           --no-replaces --no-enhances "${named[@]}" 2>/dev/null | sed -n '/^[^ ]/s/^<\{0,1\}\([^>:]*\).*/\1/p')
for package in "${named[@]}"; do installed[$package]=1; done

# The system files the build used.
mapfile -t used < <(
  {
    find "$build" -type f \( -name '*.d' -o -name compiler_depend.make \) -print0 |
      xargs -0 -r cat | tr ' \t\\' '\n\n\n' | sed 's/:$//'
    # Every package file in those folders: Qt6Gui's own file reads the
    # plugin files that other packages (qt6-svg-dev) put beside it.
    sed -n 's/^[A-Za-z0-9_]*_DIR:PATH=\(\/usr\/.*\)$/\1/p' "$build/CMakeCache.txt" |
      while read -r dir; do
        [ -d "$dir" ] && find "$dir" -maxdepth 1 \( -name '*Config.cmake' -o -name '*-config.cmake' \)
      done
    find "$build" -type f -name link.txt -print0 | xargs -0 -r cat | tr ' ' '\n' | grep -E '\.(so(\.[0-9.]*)?|a)$'
  } | grep -E '^/(usr|lib)' | sort -u)

# Their owners, asked in one call (xargs splits only a very long list). dpkg
# knows a file by the path its package ships, so each file is also asked for
# by its resolved path and, for /usr/lib, by its /lib path (merged /usr).
queries=$(
  {
    printf '%s\n' "${used[@]}"
    printf '%s\0' "${used[@]}" | xargs -0 -r readlink -f --
    printf '%s\n' "${used[@]}" | sed -n 's|^/usr/lib/|/lib/|p'
  } | sort -u)
declare -A missing=()
while IFS= read -r line; do
  owners=${line%%: /*}
  path=${line#"$owners": }
  [[ $owners == diversion* ]] && continue
  found=0
  for owner in ${owners//,/ }; do
    [ -n "${installed[${owner%%:*}]:-}" ] && found=1
  done
  if ((found == 0)); then
    for owner in ${owners//,/ }; do missing[${owner%%:*}]=$path; done
  fi
done < <(xargs -r -d '\n' dpkg -S <<<"$queries" 2>/dev/null || true)

echo "check-deps: ${#used[@]} system files used; ${#named[@]} packages named in $(basename "$script")"
if ((${#missing[@]})); then
  echo "check-deps: these packages are used by the build but not installed by $(basename "$script"):"
  for package in $(printf '%s\n' "${!missing[@]}" | sort); do
    echo "  $package    (for example ${missing[$package]})"
  done
  exit 1
fi
