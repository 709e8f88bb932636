#!/usr/bin/env bash
# Installs the Debian package into a fresh minimal Debian 12 root, as a user
# would with apt-get, uses it there and purges it, checking that it leaves
# no file behind. Needs Debian's archive, and root for debootstrap and
# chroot: runs them directly as root, through sudo otherwise.
#   scripts/install-check.sh [PACKAGE.deb]   (default: made by scripts/package.sh)
# The root comes from the mirror this machine's apt uses; TRV_DEBIAN_MIRROR
# names another.
set -euo pipefail
cd "$(dirname "$0")/.."

as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)
if [ $# -ge 1 ]; then
  deb=$(realpath "$1")
else
  scripts/package.sh >/dev/null
  deb=$(realpath build-package/trv-conv_*.deb)
fi
command -v debootstrap >/dev/null || scripts/setup-debian.sh
# The first Debian archive in the machine's sources, deb822 or one-line form;
# debootstrap's own default when there is none.
machine_mirror() {
  { grep -hs '^URIs:' /etc/apt/sources.list.d/*.sources | awk '{print $2}'
    grep -hsE '^deb[[:space:]]' /etc/apt/sources.list /etc/apt/sources.list.d/*.list |
      sed -E 's/\[[^]]*\]//' | awk '{print $2}'
  } | grep -v -- '-security' | head -n 1
}
mirror=${TRV_DEBIAN_MIRROR:-$(machine_mirror || true)}

start=$(date +%s)
root=$(mktemp -d "${TMPDIR:-/var/tmp}/trv-root.XXXXXX")
log=$root.log
trap '"${as_root[@]}" rm -rf --one-file-system "$root"' EXIT
fail() { echo "install check: $*" >&2; echo "(the log: $log)" >&2; exit 1; }
step() { echo "install check: $*"; }
inside() { "${as_root[@]}" chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root \
             DEBIAN_FRONTEND=noninteractive LC_ALL=C.UTF-8 "$@"; }

step "a minimal Debian 12 root from ${mirror:-the default mirror of debootstrap}"
"${as_root[@]}" debootstrap --variant=minbase bookworm "$root" ${mirror:+"$mirror"} >"$log" 2>&1 || fail "debootstrap failed"
# What a user's system has besides: the manual reader, bash's completion, and
# the desktop's databases of file types and of the programs opening them.
inside apt-get install -y --no-install-recommends man-db bash-completion shared-mime-info \
  desktop-file-utils >>"$log" 2>&1 || fail "cannot install the manual reader, completion and MIME tools"

# Every path but the caches, logs and scratch space, before and after.
paths() {
  inside find / -xdev \( -path /proc -o -path /sys -o -path /dev -o -path /run -o -path /tmp \
                         -o -path /var/cache -o -path /var/log -o -path /var/lib/apt/lists \) -prune \
                      -o -print | sort
}
paths >"$root.before"

"${as_root[@]}" cp "$deb" "$root/tmp/"
name=${deb##*/}
step "apt-get install ./$name"
inside apt-get install -y --no-install-recommends "./tmp/$name" >>"$log" 2>&1 ||
  fail "apt-get cannot install $name"
# The recommendations must be installable too, though not fetched here.
inside apt-get install -s "./tmp/$name" >>"$log" 2>&1 || fail "the recommended packages cannot be installed"
paths | grep -x /usr/bin/trv_conv >/dev/null || fail "the list of paths does not see the installed files"
missing=$(inside sh -c 'ldd /usr/bin/trv_conv /usr/bin/trv_window' | grep 'not found' || true)
[ -z "$missing" ] || fail "libraries missing: $missing"

step "trv_conv /usr/share/doc/trv-conv/examples/short.rag -o /tmp/x.mid"
inside trv_conv /usr/share/doc/trv-conv/examples/short.rag -o /tmp/x.mid || fail "trv_conv failed"
[ "$(head -c 4 "$root/tmp/x.mid")" = MThd ] || fail "/tmp/x.mid is no MIDI file"

step "man -w trv_conv"
page=$(inside man -w trv_conv) || fail "man finds no page trv_conv"
[ "$page" = /usr/share/man/man1/trv_conv.1.gz ] || fail "man -w trv_conv gives $page"
inside man trv_conv 2>&1 | grep chord >/dev/null || fail "man trv_conv shows no page"

step "trv_conv --guitar <TAB>"
offers=$(inside bash -c '
  source /usr/share/bash-completion/bash_completion
  __load_completion trv_conv || exit 1
  COMP_LINE="trv_conv --guitar " COMP_POINT=18 COMP_WORDS=(trv_conv --guitar "") COMP_CWORD=2
  func=$(complete -p trv_conv | sed -n "s/.*-F \([^ ]*\) .*/\1/p")
  "$func" trv_conv "" --guitar
  printf "%s\n" "${COMPREPLY[@]}"') || fail "bash has no completion for trv_conv"
for style in Carter "Carter 4" "3 Finger"; do
  grep -qxF "$style" <<<"$offers" || fail "completing --guitar does not offer \"$style\": $offers"
done

step "*.rag is a chord text, opened by trv_window"
grep -qx 'text/x-trv-chord-text:\*\.rag' "$root/usr/share/mime/globs" || fail "the MIME database lacks *.rag"
grep -q '^text/x-trv-chord-text=.*trv_window.desktop' "$root/usr/share/applications/mimeinfo.cache" ||
  fail "no program opens the chord text's type"

step "apt-get purge trv-conv"
inside apt-get purge -y trv-conv >>"$log" 2>&1 || fail "apt-get cannot purge trv-conv"
inside apt-get autoremove --purge -y >>"$log" 2>&1 || fail "apt-get cannot remove the dependencies"
inside rm -f "/tmp/$name" /tmp/x.mid
paths >"$root.after"
left=$(comm -13 "$root.before" "$root.after")
rm -f "$root.before" "$root.after"
[ -z "$left" ] || fail "left behind after purging: $left"
! grep -q trv "$root/usr/share/mime/globs" "$root/usr/share/applications/mimeinfo.cache" ||
  fail "the MIME databases still know the chord text after purging"

rm -f "$log"
step "passed in $(( $(date +%s) - start )) s"
