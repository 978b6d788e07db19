#!/usr/bin/env bash
# Starts each GUI program of the Release build under a virtual X server (Xvfb) with a window
# manager (Openbox), as a desktop of 1366 x 768 (SCREEN=WIDTHxHEIGHT for another size), and saves
# a screenshot of its main window to build/screenshots-x11/<program>.png; in kyx-host also the
# method dialog, the options dialog and the explorer docked, each a screenshot of the whole
# screen, frames and title bars included. Installs Xvfb, Openbox, xdotool and ImageMagick when
# they are missing. Settings go to a temporary folder, not to yours.
# Usage (after ./run.sh): scripts/screenshots-x11.sh
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh xvfb xdotool imagemagick openbox
screen=${SCREEN:-1366x768}

bin=build/release/bin
out=build/screenshots-x11
for program in Kyx_Tarvo Depgraf kyx-host; do
  [ -x "$bin/$program" ] || { echo "$bin/$program is missing: run ./run.sh first" >&2; exit 1; }
done
mkdir -p "$out"

work=$(mktemp -d)
display=""
for n in $(seq 90 140); do
  if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then display=":$n"; break; fi
done
[ -n "$display" ] || { echo "no free X display between :90 and :140" >&2; exit 1; }
Xvfb "$display" -screen 0 "${screen}x24" -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb=$!
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  kill "$xvfb" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
export DISPLAY="$display" QT_QPA_PLATFORM=xcb XDG_CONFIG_HOME="$work/config"
for _ in $(seq 50); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.2; done
# A real window manager: windows get frames and title bars, and are placed as on a desktop.
openbox --sm-disable >"$work/openbox.log" 2>&1 &
pids+=($!)
sleep 1

# The visible window of process $1 whose title starts with $2, waiting up to 20 seconds.
window_of() {
  local pid=$1 title=$2 id
  for _ in $(seq 100); do
    for id in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null); do
      case "$(xdotool getwindowname "$id" 2>/dev/null)" in "$title"*) echo "$id"; return 0 ;; esac
    done
    sleep 0.2
  done
  echo "no window \"$title\" of process $pid" >&2
  return 1
}

# Saves window $1 as $2.png once it has drawn.
shoot() {
  sleep 1
  import -window "$1" "$out/$2.png"
  echo "$out/$2.png"
}

# Saves the whole screen as $1.png once it has drawn: a dialog with its frame where the window
# manager put it.
shoot_screen() {
  sleep 1
  import -window root "$out/$1.png"
  echo "$out/$1.png"
}

# The difference viewer comparing two units, a method chosen with a click in the tree.
"$bin/Kyx_Tarvo" tests/data/diff/Base.pas tests/data/diff/DrawEdited.pas &
pids+=($!)
win=$(window_of "${pids[-1]}" "Kyx Structured Difference Viewer")
shoot "$win" Kyx_Tarvo

# Depgraf: a new project opens its options dialog (Escape closes it), then File, Open takes
# the sample project through the file dialog.
"$bin/Depgraf" &
pids+=($!)
dialog=$(window_of "${pids[-1]}" "Dependency Analyzer" || true)
if [ -n "$dialog" ]; then
  xdotool windowfocus --sync "$dialog" key Escape
  sleep 1
fi
win=$(window_of "${pids[-1]}" "Kyx Unit Dependency Analyzer")
xdotool windowfocus --sync "$win" key alt+f
sleep 0.5
xdotool key Down Return
open=$(window_of "${pids[-1]}" "Open Dependency Project")
xdotool windowfocus --sync "$open" type --delay 5 "$PWD/samples/deps/SampleApp.kvdep"
xdotool key Return
sleep 2
shoot "$win" Depgraf

# The IDE stand-in with the add-in and a unit open.
"$bin/kyx-host" samples/addin/Unit1.pas &
pids+=($!)
win=$(window_of "${pids[-1]}" "")
shoot "$win" kyx-host

# The method dialog of the class at the cursor: a click on line 14 (a field of TShape), then
# Add Method (Ctrl+Alt+M). Escape closes it.
xdotool windowactivate --sync "$win"
xdotool mousemove --window "$win" 147 359 click 1
sleep 0.5
xdotool key ctrl+alt+m
dialog=$(window_of "${pids[-1]}" "Add TShape method")
shoot_screen kyx-host-method-dialog
xdotool windowfocus --sync "$dialog" key Escape
sleep 1

# The options dialog: the Kyx menu (no mnemonic: a click on its title), its second last item
# ("Properties..."). Escape closes it.
xdotool windowactivate --sync "$win"
xdotool mousemove --window "$win" 285 9 click 1
sleep 0.5
xdotool key Up Up Return
dialog=$(window_of "${pids[-1]}" "Kyx properties")
shoot_screen kyx-host-options-dialog
xdotool windowfocus --sync "$dialog" key Escape
sleep 1

# The explorer docked beside the editor: View, Corvane Quillion.
xdotool windowactivate --sync "$win" key alt+v
sleep 0.5
xdotool key Down Down Return
sleep 2
shoot_screen kyx-host-explorer
