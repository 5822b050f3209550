#!/usr/bin/env bash
# kelpra-gui's command line: messages reach the terminal, quit's code, a failing command and a
# failed option-variable save set the exit status, a model that cannot be read is reported, a bad option is refused.
# Usage: command_line_test.sh KELPRA_GUI TMPDIR (run under a display, see tools/run-gui-test).
set -u
gui=$1
tmp=$2
mkdir -p "$tmp"
export KELPRA_PREFS="$tmp/prefs"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

out=$("$gui" -c 'print "hello from the window\n"; warning "careful"; quit -exitCode 3' 2>"$tmp/err")
status=$?
[ "$status" -eq 3 ] || fail "quit -exitCode 3 ended with $status"
grep -q "hello from the window" <<<"$out" || fail "print did not reach standard output: $out"
grep -q "// Warning: careful" "$tmp/err" || fail "the warning did not reach standard error"

"$gui" -c 'nosuchcommand' -c 'print "not reached\n"' >"$tmp/out" 2>"$tmp/err"
status=$?
[ "$status" -eq 1 ] || fail "a failing command ended with $status"
grep -q "not reached" "$tmp/out" && fail "the run went on after a failing command"
grep -q "// Error: .*nosuchcommand" "$tmp/err" || fail "the failing command was not reported"

"$gui" "$tmp/missing.obj" -c 'print (size(`ls -type mesh`) + " meshes\n"); quit' >"$tmp/out" 2>"$tmp/err"
status=$?
[ "$status" -eq 1 ] || fail "a missing model ended with $status"
grep -q "missing.obj" "$tmp/err" || fail "the missing model was not named"
grep -q "0 meshes" "$tmp/out" || fail "something was opened in place of the missing model"

printf 'v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n' >"$tmp/tri.obj"
"$gui" "$tmp/tri.obj" -c 'print (`polyEvaluate -v (`ls -type mesh`)` + " vertices " + `currentCtx` + "\n"); quit' \
  >"$tmp/out" 2>"$tmp/err"
status=$?
[ "$status" -eq 0 ] || fail "opening a model ended with $status: $(cat "$tmp/err")"
grep -q "3 vertices KelpraContext" "$tmp/out" || fail "the model is not open with the tool: $(cat "$tmp/out")"

# A first run (no preferences) opens a sphere the brush sculpts at once: a stroke across the view
# moves some vertex off the sphere of radius 5.
KELPRA_PREFS="$tmp/first-run-prefs" "$gui" -c '
  proc float farthestOff() {
    int $n = `polyEvaluate -v sphere`; float $m = 0;
    for ($i = 0; $i < $n; $i++) {
      float $p[] = `pointPosition ("sphere.vtx[" + $i + "]")`;
      float $d = abs(sqrt($p[0] * $p[0] + $p[1] * $p[1] + $p[2] * $p[2]) - 5);
      if ($d > $m) $m = $d;
    }
    return $m;
  }
  viewStroke 380 280 420 300;
  print ("moved " + (farthestOff() > 0.01) + "\n"); quit' >"$tmp/out" 2>"$tmp/err"
grep -q "moved 1" "$tmp/out" || fail "a first run's stroke moved nothing: $(cat "$tmp/out" "$tmp/err")"

# Option variables that cannot be saved (a file stands where the folder's parent should be) fail
# the run, whether it ends by quit or by its last command.
printf 'a file\n' >"$tmp/not-a-folder"
for ending in 'quit' 'print ""'; do
  KELPRA_PREFS="$tmp/not-a-folder/prefs" "$gui" -c "optionVar -iv e2eUnsaved 1; $ending" >/dev/null 2>"$tmp/err"
  status=$?
  [ "$status" -eq 1 ] || fail "an unsaved option variable ($ending) ended with $status"
  grep -q "// Error: Option variables not saved" "$tmp/err" || fail "the failed save was not reported ($ending)"
done

"$gui" --bogus >/dev/null 2>"$tmp/err"
status=$?
[ "$status" -eq 2 ] || fail "an unknown option ended with $status"
grep -q "unknown option --bogus" "$tmp/err" || fail "the unknown option was not named"

exit $((failures > 0))
