#!/bin/sh
# The stand-in cluster's status command (Snakemake 7's --cluster-status): running, success or
# failed for job $2. Usage: standin-status.sh STATE_DIR JOBID
state=$1
echo "$2" >>"$state/queried"
if [ ! -e "$state/$2.rc" ]; then
  echo running
elif [ "$(cat "$state/$2.rc")" = 0 ]; then
  echo success
else
  echo failed
fi
