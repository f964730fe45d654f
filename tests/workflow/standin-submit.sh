#!/bin/sh
# A stand-in for a cluster's submit command (Snakemake 7's --cluster): runs the job script in the
# background, detached, and prints its job id. Usage: standin-submit.sh STATE_DIR JOBSCRIPT
# The job's exit code lands in STATE_DIR/ID.rc once it ends (written whole, then renamed).
state=$1
script=$2
id="job$(date +%s%N)-$$"
echo "$id $script" >>"$state/submitted"
(
  sh "$script" >"$state/$id.log" 2>&1
  echo $? >"$state/$id.rc.part"
  mv "$state/$id.rc.part" "$state/$id.rc"
) </dev/null >/dev/null 2>&1 &
echo "$id"
