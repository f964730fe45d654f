#!/usr/bin/env bash
# Runs every libFuzzer target of a fuzz build for a given time each, starting from a seed
# corpus made of the real cases in the repository and the inputs of regressions/ (one folder
# per target). A crash, a sanitizer report (the fuzz build stops at the first) or a broken
# property fails the run; the finding is left in the target's folder under WORK.
#   run-fuzz.sh FUZZ_BUILD_DIR SECONDS_PER_TARGET [WORK_DIR]
set -eu

build=$(cd "$1" && pwd)
seconds=$2
here=$(cd "$(dirname "$0")" && pwd)
data=$here/../data
work=${3:-$build/fuzz-work}
mkdir -p "$work"
work=$(cd "$work" && pwd)  # the targets run inside the build folder

# Seeds: the readers get the real files; the configuration target a section, a key and a
# value before each real configuration; the check run each case with its structure cut to
# its first residues, so that one run stays fast.
seed() {  # seed TARGET NAME  (content on standard input)
  mkdir -p "$work/seeds/$1"
  cat > "$work/seeds/$1/$2"
}
for case_dir in "$data"/cases/*/; do
  name=$(basename "$case_dir")
  pdb=$(ls "$case_dir"*.pdb | head -1)
  fasta=$(ls "$case_dir"*.fasta "$case_dir"*.fa* 2>/dev/null | head -1)
  ini=$case_dir/colmark.ini
  head -c 4000 "$pdb" | seed fuzz_pdb_reader "$name"
  { printf '\003'; head -c 4000 "$fasta"; } | seed fuzz_alignment_reader "$name"
  { printf 'check_task\0scr_file\0out.scr\0'; cat "$ini"; } | seed fuzz_ini_roundtrip "$name"
  {
    awk '/^\[/ { part = $0 !~ /^\[check_task\]/ } part' "$ini"
    printf '\0'
    grep -E '^(ATOM|HETATM|MODEL|ENDMDL|TER)' "$pdb" | head -300
    printf '\0'
    head -c 3000 "$fasta"
  } | seed fuzz_check_run "$name"
done

# Inputs that once found a fault stay among the seeds, so every run tries them first.
for dir in "$here"/regressions/*/; do
  [ -d "$dir" ] || continue
  mkdir -p "$work/seeds/$(basename "$dir")"
  cp "$dir"* "$work/seeds/$(basename "$dir")/"
done

status=0
for target in "$build"/fuzz/fuzz_*; do
  [ -x "$target" ] || continue
  name=$(basename "$target")
  corpus=$work/corpus/$name
  mkdir -p "$corpus" "$work/findings/$name"
  log=$work/$name.log
  echo "== $name: ${seconds}s"
  # -max_len keeps single runs small; the seeds are cut to fit.
  if (cd "$build/fuzz" && "$target" -max_total_time="$seconds" -max_len=8192 -timeout=30 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$work/findings/$name/" \
        "$corpus" "$work/seeds/$name" >"$log" 2>&1); then
    :
  else
    status=1
    echo "   FAILED, see $log and $work/findings/$name/"
    tail -30 "$log"
  fi
  grep -E 'stat::number_of_executed_units|stat::peak_rss_mb' "$log" | sed 's/^/   /' || true
done
exit $status
