#!/usr/bin/env bash
# The viewer link on Windows, run under wine without a display (null display driver).
# A stand-in viewer (testviewer.exe) logs every character typed into its command window.
#   wine-tests.sh WINDOWS_BUILD_DIR DATA_DIR
# WINDOWS_BUILD_DIR holds colmark.exe and matrix.ini, and tests/ the test programs.
# One wine prefix serves the whole run; it and every process in it go away at the end.
set -u

build=$(cd "$1" && pwd)
data=$(cd "$2" && pwd)
bin=$build/tests
for exe in "$build/colmark.exe" "$bin/testviewer.exe" "$bin/linkdriver.exe" "$bin/dialoghelper.exe"; do
  [ -f "$exe" ] || { echo "missing $exe (build the Windows programs first)"; exit 1; }
done
command -v wine >/dev/null || { echo "wine is not installed"; exit 1; }

work=$(mktemp -d /tmp/colmark-wine.XXXXXX)
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
cleanup() {
  timeout 30 wineserver -k >/dev/null 2>&1
  timeout 30 wineserver -w >/dev/null 2>&1
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

passed=0
failed=0
case_name=
case_ok=1
fail() {
  echo "  FAIL: $*"
  case_ok=0
}
begin() {
  case_name=$1
  case_ok=1
  dir=$work/cases/$case_name
  mkdir -p "$dir"
  cd "$dir" || exit 1
  rm -f "$user_ini" "$shared_ini"
}
finish() {
  if [ "$case_ok" = 1 ]; then
    echo "ok   $case_name"
    passed=$((passed + 1))
  else
    echo "FAIL $case_name"
    for f in "$dir"/*.txt "$dir"/viewer-*.log; do
      [ -f "$f" ] && { echo "  --- ${f##*/}"; sed 's/^/  | /' "$f" | head -40; }
    done
    failed=$((failed + 1))
  fi
  # No viewer outlives its case; the wine server and its prefix stay for the next one.
  timeout 30 wine taskkill /f /im testviewer.exe >"$dir/taskkill.out" 2>&1
}

# The Windows name of a Unix path (drive Z: is the Unix root).
winpath() { printf 'Z:%s' "${1//\//\\}"; }

# Runs a Windows program with its output in files: wine's output is never piped.
run() {  # run NAME PROGRAM ARGS...
  local name=$1
  shift
  timeout -k 10 120 wine "$@" >"$name.out.txt" 2>"$name.err.txt"
  local rc=$?
  sed -i 's/\r$//' "$name.out.txt" "$name.err.txt"
  return $rc
}

# The log of the viewer whose windows the link reported in linkdriver's output.
viewer_log() {
  local pid
  pid=$(sed -n 's/^viewer main=[0-9]* owner=\([0-9]*\) cli=.*/\1/p' "$1")
  [ -n "$pid" ] && echo "viewer-$pid.log"
}

# The character codes a viewer log received, on one line.
codes() { sed -n 's/^char //p' "$1" | tr '\n' ' ' | sed 's/ $//'; }
# The codes of a text followed by a carriage return.
expected_codes() { printf '%s' "$1" | od -An -v -tu1 | tr -s ' \n' ' ' | sed 's/^ //; s/ $//; s/$/ 13/'; }

run_with_dialog() {  # run_with_dialog NAME HELPER-ARGS... -- PROGRAM ARGS...
  local name=$1 hargs=()
  shift
  while [ "$1" != -- ]; do hargs+=("$1"); shift; done
  shift
  timeout -k 10 90 wine "$bin/dialoghelper.exe" "${hargs[@]}" 60 >"$name.helper.txt" 2>&1 &
  local helper=$!
  run "$name" "$@"
  local rc=$?
  wait $helper
  local hrc=$?
  [ $hrc = 0 ] || fail "$name: dialog helper exit code $hrc"
  return $rc
}

write_ini() {  # write_ini FILE EXE
  mkdir -p "$(dirname "$1")"
  printf '; kept as written\r\n[RasWin]\r\nexe=%s\r\n' "$2" >"$1"
}

viewer_win=$(winpath "$bin/testviewer.exe")

echo "setting up wine in $WINEPREFIX"
timeout 300 wine wineboot --init >"$work/wineboot.log" 2>&1
timeout 60 wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >>"$work/wineboot.log" 2>&1
timeout 30 wineserver -k >/dev/null 2>&1
timeout 30 wineserver -w >/dev/null 2>&1
appdata=$(echo "$WINEPREFIX"/drive_c/users/*/AppData/Roaming)
if [ ! -d "$appdata" ] || [ ! -d "$WINEPREFIX/drive_c/windows" ]; then
  echo "wine prefix set-up failed:"
  cat "$work/wineboot.log"
  exit 1
fi
user_ini=$appdata/colmark/RasCom.ini
shared_ini=$WINEPREFIX/drive_c/windows/RasCom.ini

# --- A stored path of an existing file: no dialog, the key is not rewritten; the command
# window is hidden, then shown, then receives the command and a carriage return.
begin stored-path
write_ini "$user_ini" "$viewer_win"
before=$(md5sum <"$user_ini")
printf 'load x.pdb\r\nselect all\r\n' >hello.scr
run link "$bin/linkdriver.exe" "script hello.scr"
rc=$?
[ $rc = 0 ] || fail "linkdriver exit code $rc"
grep -q '^sent$' link.out.txt || fail "command not sent"
log=$(viewer_log link.out.txt)
if [ -n "$log" ] && [ -f "$log" ]; then
  [ "$(codes "$log")" = "$(expected_codes "script hello.scr")" ] || fail "codes: $(codes "$log")"
  grep -q '^script hello.scr lines=2 first=load x.pdb last=select all$' "$log" || fail "script not seen whole"
  grep -qF "start mode= cwd=$(winpath "$dir") " "$log" || fail "viewer not started in the tool's directory"
  shows=$(sed '/^char /q' "$log" | grep '^show' | tr '\n' ' ')
  [ "$shows" = "show 1 show 0 show 1 " ] || fail "command window not hidden then shown: $shows"
else
  fail "no log of the viewer the link reported"
fi
[ "$(md5sum <"$user_ini")" = "$before" ] || fail "RasCom.ini rewritten"
[ ! -e "$shared_ini" ] || fail "shared RasCom.ini written"
finish

# --- The shared file in the Windows directory is still read; the per-user file wins.
begin shared-file
write_ini "$shared_ini" "$viewer_win"
run link "$bin/linkdriver.exe" "echo shared"
[ $? = 0 ] || fail "not started from the shared file"
log=$(viewer_log link.out.txt)
[ -n "$log" ] && [ "$(codes "$log")" = "$(expected_codes "echo shared")" ] || fail "command not received"
[ ! -e "$user_ini" ] || fail "per-user file written without a dialog"
write_ini "$shared_ini" 'C:\nowhere\raswin.exe'
write_ini "$user_ini" "$viewer_win"
run link2 "$bin/linkdriver.exe" "echo user"
[ $? = 0 ] && grep -q '^viewer ' link2.out.txt || fail "per-user path not preferred"
finish

# --- Two viewers already running: the third one is started and its windows are found.
begin third-viewer
write_ini "$user_ini" "$viewer_win"
run link "$bin/linkdriver.exe" --prestart 2 "$viewer_win" "echo third"
[ $? = 0 ] || fail "linkdriver failed"
pre=$(sed -n 's/^prestarted pid=//p' link.out.txt | tr '\n' ' ')
read -r main_owner cli_owner < <(sed -n 's/^viewer main=[0-9]* owner=\([0-9]*\) cli=[0-9]* owner=\([0-9]*\)$/\1 \2/p' link.out.txt)
[ "$(echo $pre | wc -w)" = 2 ] || fail "viewers not prestarted: $pre"
[ -n "${main_owner:-}" ] && [ "$main_owner" = "${cli_owner:-}" ] || fail "windows of different processes"
for p in $pre; do
  [ "$p" != "${main_owner:-}" ] || fail "window of a viewer that was running before"
  ! grep -q '^char ' "viewer-$p.log" || fail "a prestarted viewer received the command"
done
log=$(viewer_log link.out.txt)
[ -n "$log" ] && [ "$(codes "$log")" = "$(expected_codes "echo third")" ] || fail "new viewer did not receive the command"
finish

# --- The main window given instead of the command window; codes above 127 as bytes.
begin main-window-and-high-codes
write_ini "$user_ini" "$viewer_win"
run link "$bin/linkdriver.exe" --via-main --high "echo "
[ $? = 0 ] || fail "linkdriver failed"
log=$(viewer_log link.out.txt)
[ -n "$log" ] && [ "$(codes "$log")" = "101 99 104 111 32 128 233 255 13" ] || fail "codes: $(codes "$log")"
shows=$(sed '/^char /q' "$log" | grep '^show' | tr '\n' ' ')
[ "$shows" = "show 1 show 0 show 1 " ] || fail "command window not shown through the main window: $shows"
finish

# --- A command with a control character is refused before anything is typed.
begin control-character
write_ini "$user_ini" "$viewer_win"
run link "$bin/linkdriver.exe" $'echo a\tb'
rc=$?
[ $rc = 1 ] || fail "exit code $rc"
grep -q 'control character 9' link.err.txt || fail "no clear message"
log=$(viewer_log link.out.txt)
[ -n "$log" ] && ! grep -q '^char ' "$log" || fail "characters were typed"
finish

# --- Viewers that cannot start, end at once or show no windows: bounded, named errors.
begin failed-starts
printf 'not a program\r\n' >notaprogram.exe
write_ini "$user_ini" "$(winpath "$dir/notaprogram.exe")"
run nostart "$bin/linkdriver.exe" "echo x"
[ $? = 1 ] && grep -q "Cannot start the viewer .*notaprogram.exe" nostart.err.txt || fail "unstartable viewer"
write_ini "$user_ini" "$viewer_win"
TESTVIEWER_MODE=exit run exits "$bin/linkdriver.exe" "echo x"
[ $? = 1 ] && grep -q "The viewer .*testviewer.exe ended before it showed its RasWinClass window (exit code 3)" exits.err.txt ||
  fail "viewer that ends at once"
start=$SECONDS
COLMARK_VIEWER_TIMEOUT=3 TESTVIEWER_MODE=nowindows run nowin "$bin/linkdriver.exe" "echo x"
rc=$?
[ $rc = 1 ] && grep -q "The viewer .*testviewer.exe showed no RasWinClass window within 3 s" nowin.err.txt ||
  fail "viewer without windows (exit code $rc)"
[ $((SECONDS - start)) -lt 60 ] || fail "the wait took $((SECONDS - start)) s"
COLMARK_VIEWER_TIMEOUT=3 TESTVIEWER_MODE=nocli run nocli "$bin/linkdriver.exe" "echo x"
[ $? = 1 ] && grep -q "showed no RasCliClass window within 3 s" nocli.err.txt || fail "viewer without a command window"
finish

# --- The dialog: cancelled with no stored path, cancelled over a stale path (nothing is
# started), and confirmed over a stale path (the new path is stored and started).
begin dialog
run_with_dialog cancel cancel -- "$bin/linkdriver.exe" "echo x"
[ $? = 0 ] && grep -q '^none$' cancel.out.txt || fail "cancel without a stored path"
[ ! -e "$user_ini" ] || fail "cancel stored a path"
write_ini "$user_ini" 'C:\gone\raswin.exe'
before=$(md5sum <"$user_ini")
run_with_dialog stale cancel -- "$bin/linkdriver.exe" "echo x"
[ $? = 1 ] && grep -qF 'The viewer C:\gone\raswin.exe does not exist; choose the RasWin executable in ' stale.err.txt &&
  grep -qF 'colmark\RasCom.ini (section [RasWin], key exe)' stale.err.txt || fail "cancel over a stale path"
[ "$(md5sum <"$user_ini")" = "$before" ] || fail "cancel over a stale path rewrote the file"
mkdir -p folder.exe
write_ini "$user_ini" "$(winpath "$dir/folder.exe")"
run_with_dialog folder cancel -- "$bin/linkdriver.exe" "echo x"
[ $? = 1 ] && grep -qF "The viewer $(winpath "$dir/folder.exe") is a directory; choose" folder.err.txt ||
  fail "cancel over a folder"
run_with_dialog choose choose "$viewer_win" -- "$bin/linkdriver.exe" "echo chosen"
[ $? = 0 ] || fail "confirmed choice failed"
log=$(viewer_log choose.out.txt)
[ -n "$log" ] && [ "$(codes "$log")" = "$(expected_codes "echo chosen")" ] || fail "chosen viewer not started"
grep -qF "exe=$viewer_win" "$user_ini" || fail "chosen path not stored"
finish

# --- The whole tool with run=1: the viewer is told to run the script once it is complete
# and closed.
script_lines() { tr -cd '\n' <"$1" | wc -c; }
script_complete() { [ -f "$1" ] && [ "$(tail -c 8 "$1" | tr -d '\r')" = "cpk 80" ]; }
begin whole-tool
cp "$data"/* .
write_ini "$user_ini" "$viewer_win"
run tool "$build/colmark.exe"
rc=$?
[ $rc = 0 ] || fail "colmark exit code $rc"
script_complete hba.scr || fail "script incomplete"
logs=$(ls viewer-*.log 2>/dev/null)
if [ "$(echo $logs | wc -w)" = 1 ]; then
  [ "$(codes "$logs")" = "$(expected_codes "script hba.scr")" ] || fail "codes: $(codes "$logs")"
  grep -qx "script hba.scr lines=$(script_lines hba.scr) first=load hba.pdb last=cpk 80" "$logs" ||
    fail "the viewer did not find the script complete"
else
  fail "viewers started: $logs"
fi
finish

# --- The whole tool, dialog cancelled: no viewer, exit code 0, the script written, and a
# warning that says so and names the settings file with its single backslashes.
begin whole-tool-cancelled
cp "$data"/* .
run_with_dialog tool cancel -- "$build/colmark.exe"
rc=$?
[ $rc = 0 ] || fail "colmark exit code $rc"
script_complete hba.scr || fail "script incomplete"
! ls viewer-*.log >/dev/null 2>&1 || fail "a viewer was started"
grep -q '^colmark: warning: run=1, but no viewer executable is known (none is stored in C:\\users\\[^\\]*\\AppData\\Roaming\\colmark\\RasCom.ini, section \[RasWin\], key exe, and none was chosen): the viewer is not started; the script is hba.scr$' tool.err.txt ||
  fail "no warning: $(cat tool.err.txt)"
finish

# --- The whole tool over a stored path that is gone or a folder, dialog cancelled: an error
# naming the path as Windows writes it, exit code 1, the script written.
begin whole-tool-stale-path
cp "$data"/* .
mkdir -p folder.exe
for stored in 'C:\gone\raswin.exe' "$(winpath "$dir/folder.exe")"; do
  write_ini "$user_ini" "$stored"
  rm -f hba.scr
  run_with_dialog tool cancel -- "$build/colmark.exe"
  rc=$?
  [ $rc = 1 ] || fail "$stored: colmark exit code $rc"
  script_complete hba.scr || fail "$stored: script incomplete"
  what="does not exist"
  [ "$stored" = 'C:\gone\raswin.exe' ] || what="is a directory"
  grep -qF "colmark: error: The viewer $stored $what; choose the RasWin executable in C:"'\users\' tool.err.txt ||
    fail "$stored: message $(cat tool.err.txt)"
  ! grep '^colmark:' tool.err.txt | grep -qF '\\' || fail "$stored: doubled backslashes: $(cat tool.err.txt)"
done
finish

# --- The configuration named by an absolute path (drive, forward slashes, device path) is
# read from any folder; the names in it stay relative to the current directory.
begin absolute-configuration
cp "$data"/* .
mkdir -p config
sed 's/^run=.*/run=0/' colmark.ini >config/run.ini
rm colmark.ini
config_win=$(winpath "$dir/config/run.ini")
for arg in "$config_win" "${config_win//\\//}" "\\\\?\\$config_win"; do
  rm -f hba.scr
  run tool "$build/colmark.exe" "$arg"
  rc=$?
  [ $rc = 0 ] || fail "$arg: colmark exit code $rc: $(cat tool.err.txt)"
  script_complete hba.scr || fail "$arg: script incomplete"
  ! grep -q 'not found' tool.err.txt || fail "$arg: $(cat tool.err.txt)"
done
# A folder is there but cannot be read: an error, not a run with every default.
run folder "$build/colmark.exe" config
rc=$?
[ $rc = 1 ] && grep -qx "colmark: error: configuration file 'config' cannot be read: Is a directory" folder.err.txt ||
  fail "folder as configuration (exit code $rc): $(cat folder.err.txt)"
finish

# --- The whole tool, a viewer that fails: exit code 1 after the script was written.
begin whole-tool-viewer-fails
cp "$data"/* .
write_ini "$user_ini" "$viewer_win"
TESTVIEWER_MODE=exit run tool "$build/colmark.exe"
rc=$?
[ $rc = 1 ] || fail "colmark exit code $rc"
grep -q "The viewer .*testviewer.exe ended before it showed its RasWinClass window" tool.err.txt || fail "no message"
grep -qF "colmark: error: The viewer $viewer_win ended before" tool.err.txt || fail "path not as written: $(cat tool.err.txt)"
script_complete hba.scr || fail "script incomplete"
finish

# --- The script on standard output keeps its CR LF line ends byte for byte (a text-mode
# stream would write CR CR LF), as "colmark.exe > out.scr" is the natural way to use it.
begin stdout-bytes
cp "$data"/* .
sed -i '/^scr_file=/d; s/^run=.*/run=0/' colmark.ini
timeout -k 10 120 wine "$build/colmark.exe" >stdout.bin 2>tool.err.txt
rc=$?
[ $rc = 0 ] || fail "colmark exit code $rc"
[ "$(grep -c $'\r\r' stdout.bin)" = 0 ] || fail "CR CR in standard output: $(od -c stdout.bin | head -3)"
[ "$(tr -cd '\n' <stdout.bin | wc -c)" = "$(grep -c $'\r$' stdout.bin)" ] || fail "a line without CR LF"
[ "$(tail -c 8 stdout.bin | od -An -c | tr -d ' ')" = 'cpk80\r\n' ] || fail "last line: $(tail -c 8 stdout.bin | od -c)"
[ "$(grep -c '^define col1 none'$'\r''$' stdout.bin)" = 1 ] || fail "no column block"
finish

echo "$passed passed, $failed failed"
[ "$failed" = 0 ]
