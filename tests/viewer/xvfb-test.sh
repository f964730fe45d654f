#!/usr/bin/env bash
# The viewer link on Linux with the real RasMol (GTK build) on a private Xvfb display: the tool
# runs with run=1, ends with exit code 0 while the viewer keeps running, and the viewer's window
# names the structure file and shows the structure drawn.
#   xvfb-test.sh COLMARK DATA_DIR
# The test starts and ends its own X server and ends the viewer by its process id.
set -u

abs() { case $1 in /*) echo "$1" ;; *) echo "$PWD/$1" ;; esac; }
tool=$(abs "$1")
data=$(cd "$2" && pwd)
viewer_exe=/usr/bin/rasmol-gtk
for f in "$tool" "$viewer_exe" "$data/colmark.ini"; do
  [ -e "$f" ] || { echo "missing $f"; exit 1; }
done
for p in Xvfb xwininfo xprop import; do
  command -v $p >/dev/null || { echo "missing program $p (make deps-test)"; exit 1; }
done
convert=/usr/bin/convert
[ -x $convert ] || convert=convert

work=$(mktemp -d /tmp/colmark-xvfb.XXXXXX)
case_dir=$work/case
xvfb_pid=
viewer_pid=
cleanup() {
  [ -n "$viewer_pid" ] && kill "$viewer_pid" 2>/dev/null
  # A viewer whose window was never found is known by its working directory.
  cd / || true
  for p in /proc/[0-9]*; do
    [ "${p#/proc/}" != $$ ] && [ "$(readlink "$p/cwd" 2>/dev/null)" = "$case_dir" ] && kill "${p#/proc/}" 2>/dev/null
  done
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
show_file() { [ -f "$1" ] && { echo "--- ${1##*/}"; head -30 "$1"; }; }

# A display of its own: Xvfb picks a free number and reports it when it is ready.
Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  kill -0 $xvfb_pid 2>/dev/null || break
  sleep 0.1
done
[ -s "$work/display" ] || { echo "Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
export DISPLAY=:$(tr -d '\n' <"$work/display")
unset WAYLAND_DISPLAY
export XDG_CONFIG_HOME=$work/config XDG_STATE_HOME=$work/state
mkdir -p "$XDG_CONFIG_HOME/colmark" "$case_dir"
printf '[RasWin]\nexe=%s\n' "$viewer_exe" >"$XDG_CONFIG_HOME/colmark/RasCom.ini"
cp "$data"/* "$case_dir/"
cd "$case_dir" || exit 1

# The tool with run=1: the script is written and closed, then the viewer runs it.
timeout 60 "$tool" </dev/null >tool.out 2>tool.err
rc=$?
[ "$rc" = 0 ] || fail "the tool ended with exit code $rc"
[ "$(tail -c 8 hba.scr | tr -d '\r')" = "cpk 80" ] || fail "script incomplete"
# The viewer's window, named after the structure file.
window=
for _ in $(seq 300); do
  window=$(xwininfo -root -tree 2>/dev/null | sed -n 's/^ *\(0x[0-9a-f]*\) "RasMol - hba.pdb *".*/\1/p' | head -1)
  [ -n "$window" ] && break
  sleep 0.1
done
if [ -z "$window" ]; then
  fail "no viewer window named after hba.pdb"
  xwininfo -root -tree >windows.txt 2>&1
  show_file windows.txt
else
  viewer_pid=$(xprop -id "$window" _NET_WM_PID | sed -n 's/.* = \([0-9]*\)$/\1/p')
  [ -n "$viewer_pid" ] || fail "the window names no process"
  [ -n "$viewer_pid" ] && [ "$(readlink "/proc/$viewer_pid/exe")" = "$viewer_exe" ] || fail "window not of $viewer_exe"
  [ -n "$viewer_pid" ] && [ "$(readlink "/proc/$viewer_pid/cwd")" = "$case_dir" ] || fail "viewer not in the tool's directory"
  # Let the script draw, then look at the drawing area below the menu bar (black background).
  sleep 2
  import -display "$DISPLAY" -window "$window" shot.png 2>import.err || fail "no screenshot"
  drawn=$($convert shot.png -gravity south -crop 100%x90%+0+0 +repage -threshold 10% \
    -format '%[fx:int(mean*w*h+0.5)]' info: 2>convert.err)
  echo "screenshot: ${drawn:-?} non-background pixels"
  [ -n "${XVFB_TEST_KEEP:-}" ] && cp shot.png "$XVFB_TEST_KEEP/"
  [ "${drawn:-0}" -gt 2000 ] 2>/dev/null || fail "the structure is not drawn (${drawn:-?} pixels)"
  kill -0 "$viewer_pid" 2>/dev/null || fail "the viewer has not kept running"
fi

if [ "$failures" != 0 ]; then
  for f in tool.out tool.err hba.scr "$XDG_STATE_HOME/colmark/viewer.log" import.err convert.err; do show_file "$f"; done
  echo "0 passed, 1 failed"
  exit 1
fi
echo "1 passed, 0 failed"
