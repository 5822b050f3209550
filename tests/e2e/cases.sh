#!/usr/bin/env bash
# End-to-end cases of the kelpra program. `cases.sh NAME KELPRA TMPDIR` runs the case NAME with
# the program KELPRA, keeping its files in TMPDIR; it fails (status 1) with a report when kelpra's
# exit status, standard output or standard error is not what the case expects.
set -u
name=$1 kelpra=$2 tmp=$3
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$tmp"
export KELPRA_PREFS="$tmp/$name-prefs"
rm -rf "$KELPRA_PREFS"

. "$(dirname "$0")/harness.sh"

nl=$'\n'
case $name in
  array_grows_on_assignment)
    run --no-plugin -c 'string $a[]; $a[3] = "x"; print (size($a) + "\n");'
    expect 0 "^4${nl}\$" '^$' ;;
  syntax_error_names_the_line)
    run --no-plugin "$here/syntax_error.mel"
    expect 1 '^$' '// Error: .*line 3' ;;
  help)
    run --help
    expect 0 'usage: kelpra.*--no-plugin' '^$' ;;
  unknown_option)
    run --bogus
    expect 2 '^$' 'unknown option --bogus' ;;
  missing_script)
    run --no-plugin "$tmp/none.mel"
    expect 1 '^$' '// Error: Cannot open script' ;;
  script_arguments)
    run --no-plugin "$here/args.mel" one "two words"
    expect 0 "^2:one,two words${nl}\$" '^$' ;;
  commands_run_in_order_and_stop_at_a_failure)
    run --no-plugin -c 'print "a";' -c 'error "boom";' -c 'print "c";'
    expect 1 '^a$' '// Error: .*boom' ;;
  quit_exit_code)
    run --no-plugin -c 'print "a"; quit -force -exitCode 3; print "b";'
    expect 3 '^a$' '^$' ;;
  undo_with_nothing_to_undo_warns)
    run --no-plugin -c 'undo; print "ok";'
    expect 0 '^ok$' '// Warning: There are no more commands to undo.' ;;
  prompt_runs_complete_statements)
    # Each complete statement runs when read; an error is reported and the prompt goes on.
    run --stdin "$here/prompt_input.mel" --no-plugin
    expect 1 "^15p${nl}after${nl}\$" '// Error: .*line 1' ;;
  broken_plugin_is_reported_and_the_run_goes_on)
    # A plug-in that exists but cannot load is reported; the run's own commands decide the status.
    mkdir -p "$tmp/broken-plugin" && echo "not a library" >"$tmp/broken-plugin/KelpraPlugin.so"
    KELPRA_PLUGIN_PATH="$tmp/broken-plugin" run -c 'print "ran";'
    expect 0 '^ran$' '// Error: Cannot load plug-in .*KelpraPlugin.so' ;;
  no_plugin_skips_loading)
    mkdir -p "$tmp/broken-plugin" && echo "not a library" >"$tmp/broken-plugin/KelpraPlugin.so"
    KELPRA_PLUGIN_PATH="$tmp/broken-plugin" run --no-plugin -c 'print (size(`pluginInfo -q -listPlugins`));'
    expect 0 '^0$' '^$' ;;
  option_variables_persist_across_runs)
    run --no-plugin "$here/set_prefs.mel"
    expect 0 '^$' '^$'
    run --no-plugin "$here/read_prefs.mel"
    expect 0 "^42\\|two words\\|2.5${nl}\$" '^$' ;;
  corrupt_prefs_are_reported_and_kept)
    mkdir -p "$KELPRA_PREFS" && printf 'garbage\n' >"$KELPRA_PREFS/optionVars"
    run --no-plugin -c 'print (`optionVar -ex e2eCount`); optionVar -iv e2eCount 1;'
    expect 0 '^0$' '// Warning: Option variables not loaded: .*line 1'
    [ "$(cat "$KELPRA_PREFS/optionVars.corrupt")" = garbage ] || fail "the unreadable file was not kept"
    run --no-plugin -c 'print (`optionVar -q e2eCount`);'
    expect 0 '^1$' '^$' ;;
  plane_exported_as_obj)
    # A 2 by 2 plane with two subdivisions each way: 9 vertices, the first at (-1, 0, 1).
    rm -f "$tmp/plane.obj"
    run --no-plugin -c "polyPlane -w 2 -h 2 -sx 2 -sy 2; file -export \"$tmp/plane.obj\" pPlane1;"
    expect 0 '^$' '^$'
    [ "$(grep -c '^v ' "$tmp/plane.obj")" = 9 ] || fail "the OBJ file does not hold 9 vertices"
    [ "$(grep -m1 '^v ' "$tmp/plane.obj")" = "v -1 0 1" ] || fail "the first vertex is not (-1, 0, 1)" ;;
  missing_object_fails_the_run)
    run --no-plugin -c 'polyPlane; select pPlane1 nothing; print "not reached";'
    expect 1 '^$' '// Error: .*select: No object matches name: nothing' ;;
  *)
    echo "unknown case $name"; exit 1 ;;
esac
