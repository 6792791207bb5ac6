#!/usr/bin/env bash
# Installs what is missing, builds, starts the local back end and runs the module in the
# desktop host program. Without a display the window is served over VNC.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh >/dev/null

cmake -S . -B build/run -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DEKYC_BENCH=OFF >/dev/null
cmake --build build/run -j "$(nproc)" --target ekyc_host $( [ -f backend/CMakeLists.txt ] && echo ekyc_backend )

backend_pid=""
cleanup() { [ -n "$backend_pid" ] && kill "$backend_pid" 2>/dev/null || true; }
trap cleanup EXIT

host_args=("$@")
if [ -x build/run/backend/ekyc_backend ]; then
  port=${EKYC_BACKEND_PORT:-8089}
  otp=${EKYC_DEV_OTP:-123456}
  build/run/backend/ekyc_backend --port "$port" --otp "$otp" > build/run/backend.log 2>&1 &
  backend_pid=$!
  export EKYC_BASE_URL_DEV="http://127.0.0.1:$port/"
  export EKYC_DEFAULT_LOGO_URL="http://127.0.0.1:$port/media/partner-logo.png"
  echo "local back end on http://127.0.0.1:$port/ (OTP $otp, log build/run/backend.log)"
  host_args=(--env dev "${host_args[@]}")
fi

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  vnc_port=${EKYC_VNC_PORT:-5900}
  echo "no display: connect a VNC viewer to 127.0.0.1:$vnc_port"
  export QT_QPA_PLATFORM="vnc:size=390x844:port=$vnc_port"
fi
exec build/run/host/ekyc_host "${host_args[@]}"
