#!/usr/bin/env bash
# Installs what is missing, builds, starts the local back end and runs the module in the
# desktop host program. Without a display the window is served over VNC.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh >/dev/null

cmake -S . -B build/run -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DEKYC_BENCH=OFF >/dev/null
cmake --build build/run -j "$(nproc)" --target ekyc_host $( [ -f backend/CMakeLists.txt ] && echo ekyc_backend )

# The host runs as a child (never exec'd) so that these traps stop the back end however the
# host ends: window closed, Ctrl-C, a crash or this script being terminated.
backend_pid=""
host_pid=""
stop() {
  if [ -n "$1" ]; then
    kill "$1" 2>/dev/null || true
    wait "$1" 2>/dev/null || true
  fi
}
cleanup() { stop "$host_pid"; stop "$backend_pid"; }
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

host_args=("$@")
if [[ " $* " != *" --camera"* ]] && ! compgen -G "/dev/video*" >/dev/null; then
  # No camera on this machine and none chosen: two virtual cameras film the sample identity card and
  # then the drawn faces (F8 in the window holds up the next sample picture).
  samples=assets/samples
  host_args=(--camera "virtual:$samples/id_card/1-front.png,$samples/id_card/2-back.png,$samples/face,$samples/id_card"
             "${host_args[@]}")
  echo "no camera: virtual cameras film the samples in assets/samples (F8: the next picture)"
elif [[ " $* " != *" --camera virtual:"* && " $* " != *" --camera=virtual:"* ]] &&
     [ -z "${EKYC_FACE_DETECTION_MODEL:-}" ] && [ -f testdata/mediapipe/face_detection_short_range.tflite ]; then
  # A real camera sees real faces: the published face detector instead of the stand-in.
  export EKYC_FACE_DETECTION_MODEL="$PWD/testdata/mediapipe/face_detection_short_range.tflite"
  echo "real camera: face detector $EKYC_FACE_DETECTION_MODEL"
fi
if [ -x build/run/backend/ekyc_backend ]; then
  port=${EKYC_BACKEND_PORT:-8089}
  otp=${EKYC_DEV_OTP:-123456}
  build/run/backend/ekyc_backend --port "$port" --otp "$otp" > build/run/backend.log 2>&1 &
  backend_pid=$!
  # Wait for its listener, so a port already taken is reported here rather than by the module.
  for _ in $(seq 100); do
    grep -q "listening on" build/run/backend.log 2>/dev/null && break
    if ! kill -0 "$backend_pid" 2>/dev/null; then
      backend_pid=""
      cat build/run/backend.log >&2
      echo "the local back end did not start (is port $port taken? set EKYC_BACKEND_PORT)" >&2
      exit 1
    fi
    sleep 0.1
  done
  export EKYC_BASE_URL_DEV="http://127.0.0.1:$port/"
  export EKYC_DEFAULT_LOGO_URL="http://127.0.0.1:$port/media/partner-logo.png"
  echo "local back end on http://127.0.0.1:$port/ (OTP $otp, log build/run/backend.log)"
  host_args=(--env dev "${host_args[@]}")
fi

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  vnc_port=${EKYC_VNC_PORT:-5900}
  if (exec 3<>"/dev/tcp/127.0.0.1/$vnc_port") 2>/dev/null; then
    echo "port $vnc_port is taken (another run?); set EKYC_VNC_PORT to serve the window elsewhere" >&2
    exit 1
  fi
  echo "no display: connect a VNC viewer to 127.0.0.1:$vnc_port"
  export QT_QPA_PLATFORM="vnc:size=390x844:port=$vnc_port"
fi
build/run/host/ekyc_host "${host_args[@]}" &
host_pid=$!
status=0
wait "$host_pid" || status=$?
host_pid=""
exit "$status"
