#!/usr/bin/env bash
# Runs a Windows program under Wine: wine-run.sh WINEPREFIX PROGRAM [ARGS...]
# The prefix is made on first use (32-bit, no display: the null graphics
# driver still lets programs create windows and exchange messages) and is
# shared by every test of a build tree, so it is set up once under a lock.
set -euo pipefail
export WINEPREFIX="$(realpath -m "$1")"
shift
export WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
if [ ! -f "$WINEPREFIX/.velcore-ready" ]; then
  mkdir -p "$(dirname "$WINEPREFIX")"
  exec 9>"$WINEPREFIX.lock"
  flock 9
  if [ ! -f "$WINEPREFIX/.velcore-ready" ]; then
    wineboot -i >/dev/null 2>&1
    wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null 2>&1
    wineserver -w
    touch "$WINEPREFIX/.velcore-ready"
  fi
  exec 9>&-
fi
exec wine "$@"
