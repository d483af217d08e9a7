#!/bin/sh
# Linux side of the Windows test programs' child processes. Wine starts a Unix
# program from CreateProcess but returns no handle for it, so everything the
# caller needs comes back through files in DIR (written whole, then renamed).
#
#   launch.sh run DIR TIMEOUT_S NETNS ARGV...
#       runs ARGV to its end (killed after TIMEOUT_S): output in DIR/out,
#       exit status in DIR/rc (124 or 137 when it was killed).
#   launch.sh start DIR LOG NETNS ARGV...
#       starts ARGV in a session of its own (group id = DIR/pid) with output
#       appended to LOG; DIR/rc appears when it ends.
#
# NETNS empty or "-": the caller's namespace. ARGV may begin with VAR=VALUE
# settings, as for env(1).
export PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin
mode=$1 dir=$2 arg=$3 netns=$4
shift 4
if [ "$netns" = "-" ] || [ -z "$netns" ] || [ "$netns" = "${ZIL_TEST_NETNS:-}" ]; then
  set -- env "$@"
else
  set -- ip netns exec "$netns" env "$@"
fi
case $mode in
  run)
    timeout -k 2 "$arg" "$@" >"$dir/out" 2>&1 </dev/null
    echo $? >"$dir/rc.tmp" && mv "$dir/rc.tmp" "$dir/rc"
    ;;
  start)
    (
      setsid "$@" >>"$arg" 2>&1 </dev/null &
      child=$!
      echo $child >"$dir/pid.tmp" && mv "$dir/pid.tmp" "$dir/pid"
      wait $child
      echo $? >"$dir/rc.tmp" && mv "$dir/rc.tmp" "$dir/rc"
    ) >/dev/null 2>&1 </dev/null &
    ;;
  *)
    echo "launch.sh: unknown mode $mode" >&2
    exit 2
    ;;
esac
