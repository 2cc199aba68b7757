#!/usr/bin/env bash
# The frame that a window manager gave the window last time, remembered: runs the frame check four
# times in one X session with no other window manager, under stand_in_wm, which reports a frame
# only once the window, mapped, asks for it. The first run learns the frame; the second is mapped
# fitted to it and never resized; the third, under a manager of the same name that gives no frame,
# still ends at the outer size, and the fourth is mapped at that size from the start.
#   remembered-frame.sh STAND_IN_WM FRAME_CHECK
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: $0 STAND_IN_WM FRAME_CHECK" >&2; exit 2; }
wm=$1 check=$2
export LATE_FRAME=1
EXPECTED_FRAME=reported "$wm" 3,3,22,3 -- "$check"
EXPECTED_FRAME=reported FITTED_AT_SHOW=304x205 "$wm" 3,3,22,3 -- "$check"
EXPECTED_FRAME=none "$wm" 0,0,0,0 -- "$check"
EXPECTED_FRAME=none FITTED_AT_SHOW=310x230 "$wm" 0,0,0,0 -- "$check"
