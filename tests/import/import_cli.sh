#!/usr/bin/env bash
# The command line on a file of another format: the chart it writes
# converts to the same MIDI file as the import; several tunes listed,
# picked and converted each; a warning under --strict and a malformed file
# give exit 1 and no file.
#   import_cli.sh TRV_CONV
set -uo pipefail
conv=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
failed=0
check() { # what, then the command that must succeed
  local what=$1; shift
  if ! "$@"; then echo "FAILED: $what"; failed=1; fi
}
# Two tunes in one link; the second has a slash chord, an alternative chord
# (warned) and a repeat.
printf '%s\n' '<a href="irealbook://First=A%20B=Country=G=n=[T44G%20%20%20|C%20%20%20|D7%20%20%20|G%20%20%20Z===Second=C%20D=Bluegrass=D=n={T34D%20%20|A7/E(E-7)%20|N1D%20%20}N2G%20%20|D%20%20Z===List">x</a>' > tunes.html

check "the tunes are listed" test "$("$conv" --list-tunes tunes.html)" = "$(printf '   1  First\n   2  Second')"
check "a tune is picked by title, its chart written" "$conv" -q --tune second --to-chart second.rag -o import.mid tunes.html
check "the chart converts to the same file" "$conv" -q second.rag -o chart.mid
check "the same bytes" cmp -s import.mid chart.mid
check "the chart has the repeat lines" grep -qx '\$\*TRV:Ending=2' second.rag
check "the chart is read as a lead sheet" grep -qx '\$\*TRV:Notation=LeadSheet' second.rag
check "the slash chord written so" grep -q '|A7/E ' second.rag
"$conv" --tune 2 -o warned.mid tunes.html 2> warned.txt
check "the alternative chord is warned where it stands" grep -q '^tunes.html:1:[0-9]*: warning: alternative chords' warned.txt
"$conv" --strict --tune 2 -o strict.mid tunes.html 2> /dev/null
check "--strict refuses a warned import" test $? -eq 1 -a ! -e strict.mid
check "every tune to its own file" "$conv" -q --all-tunes tunes.html
check "named from the titles" test -s First.mid -a -s Second.mid
# A section the import names is asked for by its name.
printf '%s\n' 'irealbook://Parts=A%20B=Country=G=n={*AT44G%20%20%20|C%20%20%20}[*BD%20%20%20|A7%20%20%20Z' > parts.txt
check "an imported section converts" "$conv" -q --section b parts.txt -o section.mid
check "the bars from and to" "$conv" -q --from 5 --to 6 parts.txt -o bars.mid
check "the section is those bars" cmp -s section.mid bars.mid
"$conv" --section Coda parts.txt -o coda.mid 2> coda.err
check "a section the import does not name: exit 1, no file" test $? -eq 1 -a ! -e coda.mid
check "a section the import does not name: its sections listed" grep -q "its sections are 'A', 'B'\$" coda.err
"$conv" --tune 3 tunes.html 2> /dev/null
check "a tune that is not there" test $? -eq 1
for bad in 'irealb://Title=Composer' 'irealbook://A=B=C=D=n='; do
  printf '%s\n' "$bad" > bad.txt
  "$conv" bad.txt -o bad.mid 2> bad.err
  check "malformed: exit 1 ($bad)" test $? -eq 1 -a ! -e bad.mid
  check "malformed: the place and why ($bad)" grep -q '^trv_conv: bad.txt:1:[0-9]*: cannot import the iReal file' bad.err
done
printf '{title: Words only}\nNo chords here\n' > words.cho
"$conv" words.cho 2> words.err
check "a song with no chords: exit 1, no file" test $? -eq 1 -a ! -e words.mid
check "a song with no chords: why" grep -q '^trv_conv: words.cho:1:1: cannot import the ChordPro file' words.err
printf 'X:1\nT:Melody only\nK:G\nGABc|\n' > tune.abc
"$conv" tune.abc 2> abc.err
check "ABC with no chords: exit 1, no file" test $? -eq 1 -a ! -e tune.mid
# A metre or a note length of zero is not read: the tune keeps the one
# before, warned, and converts.
for field in M:3/0 M:0/4 L:1/0 L:0/8; do
  printf 'X:1\nM:3/4\n%s\nK:G\n"G"G6|\n' "$field" > zero.abc
  "$conv" zero.abc -o zero.mid 2> zero.err
  check "ABC $field: converted" test $? -eq 0 -a -s zero.mid
  check "ABC $field: warned, the tune in 3/4" grep -q "^zero.abc:3:1: warning: .*'${field#?:}' is not read" zero.err
  check "ABC $field: played in 3/4" test -z "$(grep 'not one the band plays' zero.err)"
  rm -f zero.mid
done
printf '<?xml version="1.0"?>\n<score-partwise><part id="P1"><measure number="1">\n<harmony><root>' > broken.musicxml
"$conv" broken.musicxml 2> xml.err
check "broken MusicXML: exit 1, no file" test $? -eq 1 -a ! -e broken.mid
check "broken MusicXML: the place and why" grep -q '^trv_conv: broken.musicxml:[0-9]*:[0-9]*: cannot import the MusicXML file' xml.err
# A compressed score converts as the score it holds.
cat > score.musicxml <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<score-partwise version="4.0"><work><work-title>Zipped</work-title></work>
<part id="P1"><measure number="1"><attributes><divisions>1</divisions><time><beats>3</beats><beat-type>4</beat-type></time></attributes>
<harmony><root><root-step>G</root-step></root><kind>major</kind></harmony><note><rest/><duration>2</duration></note>
<harmony><root><root-step>D</root-step></root><kind>dominant</kind></harmony><note><rest/><duration>1</duration></note></measure></part>
</score-partwise>
XML
if command -v python3 >/dev/null; then
  python3 -c 'import zipfile,sys
z = zipfile.ZipFile("score.mxl", "w")
z.writestr("META-INF/container.xml", "<container><rootfiles><rootfile full-path=\"s/score.musicxml\"/></rootfiles></container>")
z.write("score.musicxml", "s/score.musicxml")
z.close()'
  check "the plain score converts" "$conv" -q score.musicxml -o plain.mid
  check "the compressed score converts" "$conv" -q score.mxl -o zipped.mid
  check "to the same bytes" cmp -s plain.mid zipped.mid
  printf 'PK\003\004 not really' > fake.mxl
  "$conv" fake.mxl 2> /dev/null
  check "a broken archive: exit 1, no file" test $? -eq 1 -a ! -e fake.mid
fi
exit $failed
