#!/bin/sh
# Runs a Windows program under wine in the prefix <prefix>, quiet and without a
# display: console programs need none. mscoree and mshtml are left out of the
# prefix, so that making it asks to install nothing (Mono, Gecko) and takes a
# few seconds, the same every time. Every run under wine goes through here: the
# mingw preset's emulator, the end-to-end tests' runner and the scripts.
#
#   wine.sh <prefix> <program> [<arguments>...]
#   wine.sh <prefix> --init    makes the prefix, or brings it up to date, and
#                              waits until wine is done with it
set -e
case $1 in
  /*) WINEPREFIX=$1 ;;
  *) WINEPREFIX=$PWD/$1 ;;  # wine takes an absolute one only
esac
export WINEPREFIX WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml= DISPLAY=
shift
if [ "$1" = --init ]; then
  wineboot --init
  exec wineserver --wait
fi
exec wine "$@"
