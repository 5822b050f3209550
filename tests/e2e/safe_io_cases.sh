#!/usr/bin/env bash
# End-to-end cases of writes that never lose the previous file, interrupted runs, endless input
# and option variables saved by several kelpra processes at once.
# `safe_io_cases.sh NAME KELPRA TMPDIR` runs the case NAME.
set -u
name=$1 kelpra=$2 tmp=$3/$1
rm -rf "$tmp"
mkdir -p "$tmp"
export KELPRA_PREFS="$tmp/prefs"

out_file=$tmp/out.txt err_file=$tmp/err.txt trim_output=1
. "$(dirname "$0")/harness.sh"

# wait_for SECONDS COMMAND...: runs the command every 20 ms until it succeeds; fails after SECONDS.
wait_for() {
  local tries=$(($1 * 50))
  shift
  while ! "$@"; do
    tries=$((tries - 1))
    [ "$tries" -gt 0 ] || return 1
    sleep 0.02
  done
}

# no_temporaries: no temporary file of a write is left in the case's folder.
no_temporaries() {
  local left
  left=$(find "$tmp" -name '.*.tmp-*')
  [ -z "$left" ] || fail "temporary files were left behind: $left"
}

plane='polyPlane -w 2 -h 2 -sx 2 -sy 2 -n pPlane1;'
picture() { printf 'P5\n2\n2\n65535\n\x00\x00\x40\x00\x80\x01\xff\xff' >"$1"; }

case $name in
  interrupt_stops_an_endless_loop_whole_files_and_saved_prefs)
    # The loop exports a mesh again and again; SIGINT arrives while it runs.
    run --no-plugin -c 'polyPlane -sx 40 -sy 40 -n big; file -export "'"$tmp"'/whole.obj" big;'
    expect_rc 0
    cat >"$tmp/loop.mel" <<MEL
optionVar -iv e2eBeforeTheLoop 7;
polyPlane -sx 40 -sy 40 -n big;
int \$i = 0;
while (1) {
  file -export "$tmp/big.obj" big;
  optionVar -iv e2eRounds (++\$i);
}
MEL
    set -m  # the job gets SIGINT as a foreground program would, not ignored
    "$kelpra" --no-plugin "$tmp/loop.mel" >"$out_file" 2>"$err_file" &
    pid=$!
    set +m
    wait_for 60 test -s "$tmp/big.obj" || { kill -9 $pid; fail "the loop never wrote its file"; }
    sleep 0.2
    kill -INT $pid
    wait $pid
    rc=$? out=$(cat "$out_file") err=$(cat "$err_file")
    # Between statements the script stops; inside an export, the export is cancelled.
    expect 130 - 'script stopped: interrupted|file: Export to .* cancelled'
    [[ $err == *"kelpra: interrupted"* ]] || fail "no message that the run was interrupted"
    cmp -s "$tmp/big.obj" "$tmp/whole.obj" || fail "the file being written is not whole"
    no_temporaries
    run --no-plugin -c 'print (`optionVar -q e2eBeforeTheLoop` + " " + (`optionVar -q e2eRounds` > 0));'
    expect 0 '^7 1$' '^$' ;;
  interrupt_cancels_a_long_command_part_of_the_way)
    # Each long command writes over a small file of the same name; SIGINT arrives while it
    # writes. The process is held (SIGSTOP) once its temporary file exists, so the signal lands
    # inside the command on any machine; a run held after its last check for a cancel (a rare
    # miss: the command then ends whole) is tried again.
    run -c "$plane"' file -export "'"$tmp"'/mesh.obj" pPlane1;' \
        -c 'STHeightMap -save "'"$tmp"'/map.pgm" -mn pPlane1 -ew 4 -eh 4 -imd 8 -ech 1 -rmin 0 -rmax 1;'
    expect_rc 0
    cp "$tmp/mesh.obj" "$tmp/mesh.orig" && cp "$tmp/map.pgm" "$tmp/map.orig"
    commands=(
      'mesh.obj|file: Export to '"$tmp"'/mesh.obj cancelled|polyPlane -sx 1000 -sy 1000 -n big; file -export "'"$tmp"'/mesh.obj" big;'
      'map.pgm|STHeightMap: height map export cancelled; the file is unchanged.|polyPlane -w 2 -h 2 -sx 255 -sy 255 -n grid; STHeightMap -save "'"$tmp"'/map.pgm" -mn grid -ew 16384 -eh 16384 -imd 8 -ech 1 -rmin 0 -rmax 1;')
    for row in "${commands[@]}"; do
      IFS='|' read -r target message mel <<<"$row"
      for try in 1 2 3 4 5; do
        cp "$tmp/${target%.*}.orig" "$tmp/$target"
        set -m
        "$kelpra" -c 'optionVar -sv e2eBeforeTheCommand "'"$target"'"; '"$mel" >"$out_file" 2>"$err_file" &
        pid=$!
        set +m
        wait_for 120 compgen -G "$tmp/.$target.tmp-$pid-*" >/dev/null ||
          { kill -9 $pid; fail "$target: no temporary file was ever written"; }
        kill -STOP $pid
        kill -INT $pid
        kill -CONT $pid
        wait $pid
        rc=$? out=$(cat "$out_file") err=$(cat "$err_file")
        [[ $err == *cancelled* ]] || [ $rc != 130 ] || continue
        break
      done
      expect 130 - "// Error: (line 1: )?$message"
      [[ $err == *"kelpra: interrupted"* ]] || fail "$target: no message that the run was interrupted"
      # The plug-in unloads whole: its scripts are not stopped by the interrupt.
      [[ $err != *"script stopped"* ]] || fail "$target: the shutdown was interrupted too"
      cmp -s "$tmp/$target" "$tmp/${target%.*}.orig" || fail "$target: the previous file was changed"
      no_temporaries
      run --no-plugin -c 'print (`optionVar -q e2eBeforeTheCommand`);'
      expect 0 "^$target\$" '^$'
    done ;;
  interrupt_stops_a_while_loop_at_the_prompt)
    mkfifo "$tmp/input"
    set -m
    "$kelpra" --no-plugin <"$tmp/input" >"$out_file" 2>"$err_file" &
    pid=$!
    set +m
    exec 3>"$tmp/input"
    echo 'optionVar -sv e2eAtThePrompt "set"; savePrefs; while (1) { int $x = 1; }' >&3
    wait_for 30 test -s "$KELPRA_PREFS/optionVars" || { kill -9 $pid; fail "the prompt never ran"; }
    sleep 0.2
    kill -INT $pid
    wait $pid
    rc=$? out=$(cat "$out_file") err=$(cat "$err_file")
    exec 3>&-
    expect 130 - 'script stopped: interrupted'
    run --no-plugin -c 'print (`optionVar -q e2eAtThePrompt`);'
    expect 0 '^set$' '^$' ;;
  endless_standard_input_ends_with_an_error)
    # Binary input is refused at once; text that never ends a statement after 64 MiB.
    timeout 60 "$kelpra" --no-plugin </dev/zero >"$out_file" 2>"$err_file"
    rc=$? out=$(cat "$out_file") err=$(cat "$err_file")
    expect 1 - 'standard input: not MEL text \(a NUL byte\)'
    # What comes before the NUL byte runs; nothing after it is read.
    printf 'print "before";\nprint 1\0;\nprint "after";\n' >"$tmp/nul.mel"
    run --stdin "$tmp/nul.mel" --no-plugin
    expect 1 '^before$' 'standard input: not MEL text \(a NUL byte\)'
    yes | timeout 120 "$kelpra" --no-plugin >"$out_file" 2>"$err_file"
    rc=$? out=$(cat "$out_file") err=$(cat "$err_file")
    expect 1 - 'standard input: a statement longer than 64 MiB' ;;
  concurrent_option_variable_saves_lose_nothing)
    # Two processes set 150 variables each, saving after every one; a third removes one.
    printf 'kelpra-option-variables 1\nint "e2eGone" 1\nint "e2eKept" 2\n' >"$tmp/seed"
    mkdir -p "$KELPRA_PREFS" && cp "$tmp/seed" "$KELPRA_PREFS/optionVars"
    for who in a b; do
      printf 'int $i; for ($i = 0; $i < 150; $i++) { optionVar -iv ("e2e_%s_" + $i) $i; savePrefs; }\n' $who >"$tmp/$who.mel"
    done
    "$kelpra" --no-plugin "$tmp/a.mel" >"$tmp/a.out" 2>&1 & a=$!
    "$kelpra" --no-plugin "$tmp/b.mel" >"$tmp/b.out" 2>&1 & b=$!
    "$kelpra" --no-plugin -c 'optionVar -remove e2eGone;' >"$tmp/c.out" 2>&1 & c=$!
    wait $a || { rc=$?; fail "process a failed: $(cat "$tmp/a.out")"; }
    wait $b || { rc=$?; fail "process b failed: $(cat "$tmp/b.out")"; }
    wait $c || { rc=$?; fail "process c failed: $(cat "$tmp/c.out")"; }
    run --no-plugin -c 'string $n[] = `optionVar -list`; int $ok = 0, $i;
        for ($i = 0; $i < 150; $i++)
          if (`optionVar -q ("e2e_a_" + $i)` == $i && `optionVar -q ("e2e_b_" + $i)` == $i) $ok++;
        print ($ok + " " + size($n) + " " + `optionVar -ex e2eGone` + " " + `optionVar -q e2eKept`);'
    expect 0 '^150 301 0 2$' '^$'
    no_temporaries ;;
  failed_option_variable_save_fails_the_run)
    # The preferences folder cannot be made: a file stands where its parent should be.
    printf 'a file\n' >"$tmp/file"
    KELPRA_PREFS=$tmp/file/prefs run --no-plugin -c 'optionVar -iv e2eUnsaved 1;'
    expect 1 - '// Error: Option variables not saved: '
    KELPRA_PREFS=$tmp/file/prefs run --no-plugin -c 'optionVar -iv e2eUnsaved 1; savePrefs; print "after";'
    expect 1 '^$' 'savePrefs: the option variables were not saved' ;;
  file_size_limit_fails_the_write_and_keeps_the_old_file)
    run -c "$plane"' file -export "'"$tmp"'/mesh.obj" pPlane1;' \
        -c 'STHeightMap -save "'"$tmp"'/map.pgm" -mn pPlane1 -ew 4 -eh 4 -imd 16 -ech 1 -rmin 0 -rmax 1;'
    expect_rc 0
    cp "$tmp/mesh.obj" "$tmp/mesh.orig" && cp "$tmp/map.pgm" "$tmp/map.orig"
    # 16 blocks of 1024 bytes: the small files fit, the big ones do not.
    (ulimit -f 16; exec "$kelpra" -c 'polyPlane -sx 200 -sy 200 -n big; file -export "'"$tmp"'/mesh.obj" big;') \
      >"$out_file" 2>"$err_file"
    rc=$? out=$(cat "$out_file") err=$(cat "$err_file")
    expect 1 - "Cannot write $tmp/mesh.obj: File too large"
    (ulimit -f 16; exec "$kelpra" -c "$plane"' STHeightMap -save "'"$tmp"'/map.pgm" -mn pPlane1 -ew 2000 -eh 2000 -imd 16 -ech 1 -rmin 0 -rmax 1;') \
      >"$out_file" 2>"$err_file"
    rc=$? out=$(cat "$out_file") err=$(cat "$err_file")
    expect 1 - "Cannot write $tmp/map.pgm: File too large"
    cmp -s "$tmp/mesh.obj" "$tmp/mesh.orig" || fail "the OBJ file was changed"
    cmp -s "$tmp/map.pgm" "$tmp/map.orig" || fail "the picture was changed"
    no_temporaries ;;
  converting_a_picture_onto_itself_keeps_it_whole)
    for ext in pgm tif; do
      picture "$tmp/in.pgm"
      [ $ext = pgm ] || { run -c 'STHeightMap -cim "'"$tmp"'/in.pgm" "'"$tmp"'/self.tif";'; expect_rc 0; }
      [ $ext = tif ] || cp "$tmp/in.pgm" "$tmp/self.pgm"
      # Onto itself, the picture comes out as a conversion into another file gives it.
      run -c 'STHeightMap -cim "'"$tmp/self.$ext"'" "'"$tmp/other.$ext"'";' \
          -c 'STHeightMap -cim "'"$tmp/self.$ext"'" "'"$tmp/self.$ext"'";'
      expect_rc 0
      cmp -s "$tmp/self.$ext" "$tmp/other.$ext" || fail "$ext: converting onto itself damaged the picture"
    done
    no_temporaries ;;
  writes_never_follow_planted_links_or_replace_devices)
    printf 'not ours\n' >"$tmp/victim"
    ln -s "$tmp/victim" "$tmp/linked.obj"
    ln -s "$tmp/victim" "$tmp/linked.pgm"
    # A link left where a killed run's temporary file would be, pointing at the victim too.
    ln -s "$tmp/victim" "$tmp/.linked.pgm.tmp-999999999-abcdef"
    run -c "$plane"' file -export "'"$tmp"'/linked.obj" pPlane1;' \
        -c 'STHeightMap -save "'"$tmp"'/linked.pgm" -mn pPlane1 -ew 4 -eh 4 -imd 8 -ech 1 -rmin 0 -rmax 1;'
    expect_rc 0
    [ "$(cat "$tmp/victim")" = "not ours" ] || fail "a write went through a link"
    [ ! -L "$tmp/linked.pgm" ] && head -c 2 "$tmp/linked.pgm" | grep -q P5 || fail "no picture in place of the link"
    mkfifo "$tmp/fifo.pgm"
    run -c "$plane"' STHeightMap -save "'"$tmp"'/fifo.pgm" -mn pPlane1 -ew 4 -eh 4 -imd 8 -ech 1 -rmin 0 -rmax 1;'
    expect 1 - "Cannot write $tmp/fifo.pgm: not a regular file"
    [ -p "$tmp/fifo.pgm" ] || fail "the FIFO was replaced" ;;
  *) echo "unknown case $name"; exit 2 ;;
esac
