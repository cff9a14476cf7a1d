#!/usr/bin/env bash
# Run after every other test: no process that a test started is still running.
# Each test's processes inherit the run's entry in their environment.
set -u
. "$(dirname "$0")/processes.bash"
tag=$1
wait_tagged_processes_end "$tag" 5 && { echo "no process left running"; exit 0; }
end_tagged_processes "$tag"
exit 1
