# Finding and ending the processes a test started, by an entry of the
# environment they inherited: unrelated processes on the machine lack it.

# The pids of the running processes (zombies aside) whose environment holds
# the entry, one a line.
tagged_processes() {  # NAME=VALUE
  local file dir state
  grep -lzxF -- "$1" /proc/[0-9]*/environ 2>/dev/null | while read -r file; do
    dir=${file%/environ}
    state=$(sed 's/.*) //' "$dir/stat" 2>/dev/null | cut -c1)
    [ -n "$state" ] && [ "$state" != Z ] && [ "$state" != X ] && echo "${dir#/proc/}"
  done
}

# Waits up to the given seconds for the tagged processes to end; 1 if some remain.
wait_tagged_processes_end() {  # NAME=VALUE, seconds
  for _ in $(seq $(( $2 * 10 ))); do
    [ -z "$(tagged_processes "$1")" ] && return 0
    sleep 0.1
  done
  [ -z "$(tagged_processes "$1")" ]
}

# Names each tagged process still running and kills it.
end_tagged_processes() {  # NAME=VALUE
  local pid
  for pid in $(tagged_processes "$1"); do
    echo "left running: $pid $(tr '\0' ' ' < "/proc/$pid/cmdline" 2>/dev/null)" >&2
    kill -KILL "$pid" 2>/dev/null
  done
}
