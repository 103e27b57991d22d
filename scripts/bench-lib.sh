# What the bench scripts share, sourced by them: timing a command, the median
# of a list of numbers, and a script's figures, printed, and written into its
# own section of the tracked docs/performance.md only when the script was
# given --record (anywhere among its arguments, which it reads without it).

record=no
kept_args=()
for arg in "$@"; do
  if [ "$arg" = --record ]; then record=yes; else kept_args+=("$arg"); fi
done
set -- "${kept_args[@]}"
unset arg kept_args

# Builds the targets through a Release preset (default "bench") and makes
# the scratch folder $work, removed when the script ends.
build_for_bench() {
  local preset=bench
  if [ "$1" = --preset ]; then preset=$2; shift 2; fi
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j"$(nproc)" --target "$@" >/dev/null
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
}

# Seconds of one run of a command, from the shell's microsecond clock.
seconds() {
  local start=$EPOCHREALTIME
  "$@"
  local end=$EPOCHREALTIME
  awk -v a="${start/,/.}" -v b="${end/,/.}" 'BEGIN { printf "%.6f\n", b - a }'
}

# The median of the numbers on standard input, separated by blanks or lines.
median() { tr ' ' '\n' | grep . | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# Prints standard input, headed by the day and the machine it was measured
# on; with --record, also replaces the section NAME of docs/performance.md
# (between the lines "<!-- NAME -->" and "<!-- /NAME -->") with it, or
# appends the section when missing.
record_figures() {
  local name=$1 file=docs/performance.md body
  body=$(
    printf '_Measured %s on %s (%s cores)._\n\n' "$(date -u +%Y-%m-%d)" "$(uname -m)" "$(nproc)"
    cat
  )
  printf '%s\n' "$body"
  if [ "$record" != yes ]; then
    echo "(not written into $file: run with --record for that)" >&2
    return 0
  fi
  [ -f "$file" ] || printf '# Performance\n' >"$file"
  if grep -q "^<!-- $name -->$" "$file"; then
    awk -v name="$name" -v body="$body" '
      $0 == "<!-- " name " -->" { print; print body; skipping = 1; next }
      $0 == "<!-- /" name " -->" { skipping = 0 }
      !skipping' "$file" >"$file.new"
    mv "$file.new" "$file"
  else
    printf '\n<!-- %s -->\n%s\n<!-- /%s -->\n' "$name" "$body" "$name" >>"$file"
  fi
}
