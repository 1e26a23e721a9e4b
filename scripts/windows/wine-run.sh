#!/usr/bin/env bash
# Runs a Windows program under Wine: wine-run.sh WINEPREFIX PROGRAM [ARGS...]
# The prefix is made on first use (32-bit, no display: the null graphics
# driver still lets programs create windows and exchange messages) and is
# shared by every test of a build tree, so it is set up once under a lock.
# An unhandled fault in a program ends it at once with the fault's code:
# the debugger Wine would start for it instead waits, without using any CPU,
# for someone to attach, and the test would never end. The marker names the
# set-up, so that prefixes made by an earlier one are set up again.
set -euo pipefail
export WINEPREFIX="$(realpath -m "$1")"
shift
export WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
ready="$WINEPREFIX/.velcore-ready-2"
if [ ! -f "$ready" ]; then
  mkdir -p "$(dirname "$WINEPREFIX")"
  exec 9>"$WINEPREFIX.lock"
  flock 9
  if [ ! -f "$ready" ]; then
    wineboot -i >/dev/null 2>&1
    wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null 2>&1
    # A debugger that cannot be started: the faulting program is ended.
    wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Debugger \
      /d no-debugger.exe /f >/dev/null 2>&1
    wineserver -w
    touch "$ready"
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
