#!/usr/bin/env bash
# Runs the README's two set-up commands (scripts/demo.sh and scripts/test.sh)
# on machines that have nothing of ours installed: a minimal Debian of this
# machine's release made with debootstrap, one fresh copy for each command,
# each with a clean clone of this repository's committed HEAD.
#
# usage: scripts/check-fresh.sh [WORK_DIR]   (default build/fresh; needs root)
#
# The minimal system is made once and kept in WORK_DIR/base; each command then
# runs in a fresh copy of it, so neither sees what the other installed. Logs go
# to WORK_DIR/demo.log and WORK_DIR/test.log. Run it whenever the install or
# build scripts change.
set -euo pipefail
shopt -s inherit_errexit

root="$(cd "$(dirname "$0")/.." && pwd)"
work="${1:-$root/build/fresh}"
mkdir -p "$work"
work="$(cd "$work" && pwd)"

log() { printf 'check-fresh: %s\n' "$*" >&2; }

# One check at a time in a work folder: two would share its systems.
exec 9>"$work/.lock"
if ! flock -n 9; then
  log "another check is running in $work"
  exit 1
fi

if [ "$(id -u)" -ne 0 ]; then
  log "needs root (debootstrap and chroot)"
  exit 2
fi
if ! command -v debootstrap >/dev/null; then
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends debootstrap >&2
fi

release="$(. /etc/os-release && echo "$VERSION_CODENAME")"

# The first binary mirror this machine uses, so the copies fetch from the same
# place.
mirror() {
  local uri
  uri="$(grep -hsE '^URIs:' /etc/apt/sources.list.d/*.sources | head -n 1 | awk '{print $2}')"
  [ -n "$uri" ] || uri="$(grep -hsE '^deb ' /etc/apt/sources.list | head -n 1 | awk '{print $2}')"
  printf '%s\n' "$uri"
}

base="$work/base"
if [ ! -f "$base/.complete" ]; then
  log "making a minimal $release system in $base"
  rm -rf "$base"
  start=$SECONDS
  debootstrap --variant=minbase --include=git,ca-certificates "$release" "$base" "$(mirror)" \
    >"$work/debootstrap.log" 2>&1 || { log "debootstrap failed; see $work/debootstrap.log"; exit 1; }
  # The same package sources as this machine (the security suite among them)
  # in place of the one line debootstrap wrote.
  if ls /etc/apt/sources.list.d/*.sources >/dev/null 2>&1; then
    for f in /etc/apt/sources.list.d/*.sources; do
      if grep -qE '^Types:(.* )?deb( .*)?$' "$f"; then cp "$f" "$base/etc/apt/sources.list.d/"; fi
    done
    rm -f "$base/etc/apt/sources.list"
  fi
  touch "$base/.complete"
  log "base ready in $((SECONDS - start)) s"
fi

clone="$work/clone"
rm -rf "$clone"
git clone -q --no-local "$root" "$clone"

mounted=()
cleanup() {
  local m
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
    m="${mounted[i]}"
    umount -l "$m" 2>/dev/null || true
  done
}
trap cleanup EXIT

# Leaves nothing mounted below $1 (a run that was cut short may have), so that
# removing the folder can never reach the machine's own /proc, /sys or /dev.
unmount_under() {
  local m
  awk -v d="$1/" 'index($2, d) == 1 {print $2}' /proc/mounts | sort -r | while read -r m; do
    umount -l "$m" || true
  done
}

# Runs one command of the README in a fresh copy of the base system.
run_fresh() {
  local name="$1" command="$2" dir="$work/$1-root"
  unmount_under "$dir"
  rm -rf --one-file-system "$dir"
  cp -a "$base" "$dir"
  cp /etc/resolv.conf "$dir/etc/resolv.conf"
  mkdir -p "$dir/root/velcore"
  cp -a "$clone/." "$dir/root/velcore/"
  local m
  for m in proc sys dev dev/pts dev/shm; do
    mkdir -p "$dir/$m"
    mount --bind "/$m" "$dir/$m"
    mounted+=("$dir/$m")
  done
  local start=$SECONDS status=0
  log "$name: running $command"
  chroot "$dir" /usr/bin/env -i HOME=/root PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    LANG=C.UTF-8 CI=true /bin/bash -c "cd /root/velcore && $command" </dev/null >"$work/$name.log" 2>&1 || status=$?
  log "$name: exit $status after $((SECONDS - start)) s (log: $work/$name.log)"
  return "$status"
}

overall=0
run_fresh demo scripts/demo.sh || overall=1
run_fresh test scripts/test.sh || overall=1
cleanup
mounted=()
if [ "$overall" -eq 0 ]; then log "both commands passed on fresh systems"; else log "a command failed"; fi
exit "$overall"
