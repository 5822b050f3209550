# The harness the end-to-end case scripts share; a script sources it once it has set name, kelpra
# and tmp. It may set beforehand:
#   out_file, err_file  where a run keeps kelpra's output (default $tmp/$name.out, $tmp/$name.err)
#   kelpra_args         an array of words given to kelpra before each run's own (default none)
#   trim_output=1       out and err lose their trailing newlines, as in $(cat FILE)

: "${out_file:=$tmp/$name.out}" "${err_file:=$tmp/$name.err}" "${trim_output:=}"
[ -n "${kelpra_args+set}" ] || kelpra_args=()

# run [--stdin FILE] ARGS...: runs kelpra; sets rc, out, err.
run() {
  local input=/dev/null
  if [ "${1-}" = --stdin ]; then input=$2; shift 2; fi
  "$kelpra" "${kelpra_args[@]}" "$@" <"$input" >"$out_file" 2>"$err_file"
  rc=$?
  if [ -n "$trim_output" ]; then
    out=$(cat "$out_file")
    err=$(cat "$err_file")
  else
    out=$(cat "$out_file"; echo .); out=${out%.}
    err=$(cat "$err_file"; echo .); err=${err%.}
  fi
}

# fail MESSAGE: reports the case, the exit status and both outputs of the last run (none before
# the first), and ends the case (status 1).
fail() {
  local status=${rc-none} o=${out-} e=${err-}
  if [ -n "$trim_output" ]; then
    printf 'case %s: %s\nexit status %s\n--- stdout\n%s\n--- stderr\n%s\n---\n' "$name" "$1" "$status" "$o" "$e"
  else
    printf 'case %s: %s\nexit status %s\n--- stdout\n%s--- stderr\n%s---\n' "$name" "$1" "$status" "$o" "$e"
  fi
  exit 1
}

expect_rc() { [ "$rc" = "$1" ] || fail "expected exit status $1"; }

# expect RC STDOUT_REGEX STDERR_REGEX (extended regular expressions over the whole text; '-' skips)
expect() {
  expect_rc "$1"
  if [ "$2" != - ] && ! [[ $out =~ $2 ]]; then fail "stdout does not match: $2"; fi
  if [ "$3" != - ] && ! [[ $err =~ $3 ]]; then fail "stderr does not match: $3"; fi
}
