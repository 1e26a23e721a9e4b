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
# Wine's own process now and then dies of SIGSEGV while tearing a finished
# program down (the test's output is complete; a fault in the program itself
# would come back as a Windows exception code, not as a signal). Such a death
# says nothing about the program, so it is run once more, and said so.
status=0
wine "$@" || status=$?
if [ "$status" -eq 139 ]; then
  echo "wine-run: wine died of SIGSEGV, not the program; running it once more" >&2
  status=0
  wine "$@" || status=$?
fi
exit "$status"
