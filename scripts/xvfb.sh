# Sourced by scripts that show the real program: start_xvfb WORKDIR GEOMETRY starts a virtual X
# server on a display number of its own (in the background of the calling shell) and exports
# DISPLAY once the server is ready for clients.
start_xvfb() {
  local work=$1 geometry=$2
  Xvfb -displayfd 5 -screen 0 "$geometry" -nolisten tcp -noreset 5>"$work/display" 2>/dev/null &
  for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
  DISPLAY=:$(head -n 1 "$work/display")
  export DISPLAY
  for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
}
