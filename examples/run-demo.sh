#!/usr/bin/env bash
# Runs colmark on a bundled example and says where the script went.
set -eu
tool=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
dir=$2
cd "$dir"
"$tool"
echo "colmark ran in $(pwd); see colmark.ini there for the script's name."
