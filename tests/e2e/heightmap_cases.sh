#!/usr/bin/env bash
# End-to-end cases of the STHeightMap command through the kelpra program and the real plug-in.
# `heightmap_cases.sh NAME KELPRA TMPDIR` runs the case NAME; it fails (status 1) with a report
# when kelpra's exit status, output or the files it writes are not what the case expects.
set -u
name=$1 kelpra=$2 tmp=$3/$1
rm -rf "$tmp"
mkdir -p "$tmp"
export KELPRA_PREFS="$tmp/prefs"

out_file=$tmp/out.txt err_file=$tmp/err.txt trim_output=1
. "$(dirname "$0")/harness.sh"

# same_bytes FILE EXPECTED_FILE
same_bytes() {
  cmp -s "$1" "$2" || fail "$(basename "$1") differs: $(od -An -tx1 "$1" | tr -s ' \n' ' ') expected $(od -An -tx1 "$2" | tr -s ' \n' ' ')"
}

plane='polyPlane -w 2 -h 2 -sx 2 -sy 2 -n pPlane1'
# Prints the attributes the query mode publishes: "WIDTH HEIGHT BITDEPTH CHANNELS NAME|".
show_query='string $n = "STHeightMapUI"; print (`getAttr ($n + ".width")` + " " + `getAttr ($n + ".height")` + " " + `getAttr ($n + ".bitDepth")` + " " + `getAttr ($n + ".channels")` + " " + `getAttr ($n + ".fileName")` + "|");'

case $name in
  heightmap_import_then_export_gives_the_picture_back)
    # The top row of the picture goes to the first row of vertices and back to the file's top row.
    { printf 'P5\n3\n3\n65535\n'
      printf '\x00\x00\x40\x00\x80\x00\xc0\x00\xff\xff\x12\x34\x00\x01\x7f\xff\x80\x01'; } >"$tmp/in.pgm"
    run -c "$plane" -c "STHeightMap -open \"$tmp/in.pgm\" -mn pPlane1" \
        -c "STHeightMap -save \"$tmp/out.pgm\" -mn pPlane1 -ew 3 -eh 3 -imd 16 -ech 1 -rmin 0 -rmax 1"
    expect_rc 0
    same_bytes "$tmp/out.pgm" "$tmp/in.pgm" ;;

  heightmap_export_maps_the_range_onto_sixteen_bits)
    # Samples 0..4 of 4 scaled by 2 give heights 0 .. 2; the range -1 .. 1 maps them to 0.5 .. 1.
    printf 'P2 3 3 4\n0 1 2\n3 4 0\n1 2 3\n' >"$tmp/in.pgm"
    run -c "$plane" -c "STHeightMap -open \"$tmp/in.pgm\" -mn pPlane1 -hs 2" \
        -c "STHeightMap -SAVE \"$tmp/out.pgm\" -MN pPlane1 -EW 3 -EH 3 -IMD 16 -ECH 1 -RMIN -1 -RMAX 1"
    expect_rc 0
    { printf 'P5\n3\n3\n65535\n'
      printf '\x80\x00\xbf\xff\xff\xff' ; printf '\xff\xff\xff\xff\x80\x00'; printf '\xbf\xff\xff\xff\xff\xff'; } >"$tmp/expected.pgm"
    same_bytes "$tmp/out.pgm" "$tmp/expected.pgm" ;;

  heightmap_import_sets_the_heights)
    # The picture's top row goes to the first row of vertices; heights are the samples times 2.
    printf 'P2 3 3 4\n0 1 2\n3 4 0\n1 2 3\n' >"$tmp/in.pgm"
    run -c "$plane" -c "STHeightMap -open \"$tmp/in.pgm\" -mn pPlane1 -hs 2" \
        -c 'for ($i = 0; $i < 9; $i++) { float $p[] = `pointPosition -l ("pPlane1.vtx[" + $i + "]")`; print ($p[1] + " "); }'
    expect_rc 0
    [[ $out == *"0 0.5 1 1.5 2 0 0.5 1 1.5 "* ]] || fail "unexpected heights" ;;

  heightmap_query_publishes_the_header)
    printf 'P5 640 480 1023\n' >"$tmp/q.pgm"
    run -c "STHeightMap -q \"$tmp/q.pgm\"" -c "$show_query"
    expect_rc 0
    [[ $out == *"640 480 16 1 $tmp/q.pgm|"* ]] || fail "unexpected attributes" ;;

  heightmap_query_of_a_missing_file_publishes_zeros)
    run -c "STHeightMap -query \"$tmp/missing.pgm\"" -c "$show_query"
    expect_rc 0
    [[ $out == *"0 0 0 0 $tmp/missing.pgm|"* ]] || fail "unexpected attributes" ;;

  heightmap_query_stores_an_odd_file_name_as_given)
    # Quotes, backslashes and semicolons in the name are stored, never run.
    odd="$tmp/odd\"name\\dir;print \"INJECTED\";.pgm"
    printf 'P2 3 2 255\n1 2 3 4 5 6\n' >"$odd"
    mel_name=${odd//\\/\\\\}
    mel_name=${mel_name//\"/\\\"}
    printf 'STHeightMap -q "%s";\n%s\n' "$mel_name" "$show_query" >"$tmp/query.mel"
    run "$tmp/query.mel"
    expect_rc 0
    [[ $out == *"3 2 8 1 $odd|"* ]] || fail "the name was not stored as given"
    rest=${out/"3 2 8 1 $odd|"/}
    [[ $rest != *INJECTED* ]] || fail "text from the file name ran" ;;

  heightmap_bad_picture_is_reported)
    printf 'P4\n1 1\n\x00' >"$tmp/bad.pgm"
    run -c "$plane" -c "STHeightMap -open \"$tmp/bad.pgm\" -mn pPlane1"
    expect_rc 1
    [[ $err == *"// Error: STHeightMap Error: Problems reading image."* ]] || fail "no reading error"
    [[ $err == *"Must be Grayscale Binary(P5)"* ]] || fail "the reader's message is not shown" ;;

  *)
    echo "unknown case $name" >&2
    exit 2 ;;
esac
exit 0
