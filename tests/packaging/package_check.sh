#!/usr/bin/env bash
# Makes the Debian package from a build and checks what it holds and says:
#   package_check.sh BUILD_DIR SOURCE_DIR UI(ON|OFF)
# Exits 77 (skipped) where dpkg-deb is missing.
set -euo pipefail
build=$1 source=$2 ui=$3

if ! command -v dpkg-deb >/dev/null; then
  echo "dpkg-deb not found (Debian's dpkg): the package is not checked"
  exit 77
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/trv-package.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "package check: $*" >&2; exit 1; }

cpack --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; fail "cpack failed"; }
deb=$(ls "$work"/trv-conv_*.deb)

# The control fields.
field() { dpkg-deb -f "$deb" "$1"; }
version=$(sed -n 's/^project(trv_conv VERSION \([0-9.]*\).*/\1/p' "$source/CMakeLists.txt")
[ "$(field Package)" = trv-conv ] || fail "Package is $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version $(field Version), the project is $version"
[[ $(head -1 "$source/packaging/changelog") == "trv-conv ($version) "* ]] ||
  fail "the changelog's first entry is not version $version"
[ "$(field Section)" = sound ] || fail "Section is $(field Section)"
[[ $(field Depends) == *libc6* ]] || fail "Depends lacks libc6: $(field Depends)"
[[ $ui == OFF || $(field Depends) == *libfltk1.3* ]] || fail "Depends lacks FLTK: $(field Depends)"
[[ $(field Recommends) == *fluid-soundfont-gm* ]] || fail "Recommends lacks the SoundFont: $(field Recommends)"
[[ $(field Recommends) == *libzip4* ]] || fail "Recommends lacks libzip, which reads .mxl files: $(field Recommends)"
[[ -n $(field Description | sed -n 2p) ]] || fail "no long description"

# The files: everything under /usr, manual pages compressed, and each thing a
# user reaches for in place.
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | sed 's|^\./||' | sort >"$work/files"
outside=$(grep -v '^usr/' "$work/files" || true)
[ -z "$outside" ] || fail "files outside /usr: $outside"
raw=$(grep '^usr/share/man/.*[0-9]$' "$work/files" || true)
[ -z "$raw" ] || fail "uncompressed manual pages: $raw"
expected=(usr/bin/trv_conv usr/share/man/man1/trv_conv.1.gz
          usr/share/bash-completion/completions/trv_conv
          usr/share/doc/trv-conv/copyright usr/share/doc/trv-conv/changelog.gz
          usr/share/doc/trv-conv/examples/README.md usr/share/doc/trv-conv/examples/short.rag)
for page in "$source"/docs/man/*.[1-9]; do
  name=${page##*/}
  [[ $ui == OFF && $name == trv_window.1 ]] && continue
  expected+=("usr/share/man/man${name##*.}/$name.gz")
done
for chart in "$source"/examples/*.rag; do expected+=("usr/share/doc/trv-conv/examples/${chart##*/}"); done
if [ "$ui" = ON ]; then
  expected+=(usr/bin/trv_window usr/share/applications/trv_window.desktop
             usr/share/bash-completion/completions/trv_window
             usr/share/metainfo/org.trvconv.trv_window.metainfo.xml usr/share/mime/packages/trv-conv.xml
             usr/share/icons/hicolor/scalable/apps/trv_window.svg)
  for size in 16 22 24 32 48 64 128 256; do
    expected+=("usr/share/icons/hicolor/${size}x${size}/apps/trv_window.png")
  done
fi
for f in "${expected[@]}"; do grep -qx "$f" "$work/files" || fail "not in the package: /$f"; done

# What it ships works: the program converts the example it ships.
dpkg-deb -x "$deb" "$work/root"
"$work/root/usr/bin/trv_conv" "$work/root/usr/share/doc/trv-conv/examples/short.rag" -o "$work/short.mid" ||
  fail "the packaged trv_conv cannot convert the packaged short.rag"
[ "$(head -c 4 "$work/short.mid")" = MThd ] || fail "the packaged trv_conv wrote no MIDI file"

if command -v lintian >/dev/null; then
  report=$(lintian --fail-on error "$deb" 2>&1) || { echo "$report"; fail "lintian reports errors"; }
  grep -v 'running with root privileges' <<<"$report" || true
else
  echo "lintian not found: the package was not linted"
fi
echo "package check: $(wc -l <"$work/files") files in ${deb##*/}"
