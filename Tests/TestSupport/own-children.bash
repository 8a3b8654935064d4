# Sourced by the session scripts, which stop what they started when the run ends. A child that
# ended before (a test that ends a component to test a restart, or a crash) was reaped then, and
# under the suite's parallel load the kernel may since have given its number to another test's
# process: only a number that is still the same child of this script is ever signalled. A child
# is known by its parent and its start time, so that not even a later child of ours that took the
# number passes; a zombie child is still ours until the script reaps it.

# child_start PID NAME: sets NAME to the start time of PID (clock ticks since boot) while PID is a
# child of this script, a zombie included, and to nothing once it has been reaped.
child_start() {
  local stat fields
  printf -v "$2" %s ''
  read -r stat 2>/dev/null <"/proc/$1/stat" || return 0
  # The command name in parentheses may hold spaces; the fields after it are plain.
  read -r -a fields <<<"${stat##*) }"
  if [ "${fields[1]}" = "$$" ]; then
    printf -v "$2" %s "${fields[19]}"
  fi
}

# own_child PID START: PID is still the child of this script that started at START.
own_child() {
  local now
  child_start "$1" now
  [ -n "$2" ] && [ "$now" = "$2" ]
}
