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
#
# Wine runs without address-space randomization where the system allows it.
# Debian's wine64 has no preloader: its loader lies at 0x7d000000, and a heap
# begun at a random distance above it may already reach 0x7ffe0000, where wine
# must map the page it shares with its server; it then ends at once with 1 and
# says nothing. The heap is some 136 KiB by then and begins anywhere in the
# gigabyte above the loader: one start in a few thousand. Not randomized,
# it begins just above the loader and stays clear of that page.
set -e
case $1 in
  /*) WINEPREFIX=$1 ;;
  *) WINEPREFIX=$PWD/$1 ;;  # wine takes an absolute one only
esac
export WINEPREFIX WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml= DISPLAY=
shift
fixed=
if setarch -R true 2>/dev/null; then fixed="setarch -R"; fi
if [ "$1" = --init ]; then
  $fixed wineboot --init
  exec wineserver --wait
fi
exec $fixed wine "$@"
