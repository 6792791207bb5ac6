#!/usr/bin/env bash
# Installs everything the build, the tests, the benchmarks and the demo need on Debian 12.
# Safe to run more than once.
set -euo pipefail
cd "$(dirname "$0")/.."

SUDO=""
if [ "$(id -u)" != 0 ]; then SUDO=sudo; fi

packages=(
  build-essential cmake ninja-build pkg-config git ca-certificates openssl
  clang libclang-rt-14-dev
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-multimedia-dev qt6-webengine-dev
  qt6-qpa-plugins libgl-dev
  qcoro-qt6-dev nlohmann-json3-dev
  libflatbuffers-dev flatbuffers-compiler libxnnpack-dev libcpuinfo-dev libpthreadpool-dev
  libcpp-httplib-dev libssl-dev zlib1g-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libyuv-dev
  xvfb libxcb-damage0-dev
  libavcodec-dev libavformat-dev libswscale-dev libavutil-dev
  fonts-inter fonts-dejavu-core
  python-matplotlib-data
  nodejs
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The published BlazeFace short-range model, for the real-model tests.
fixture=testdata/mediapipe
if [ ! -f "$fixture/face_detection_short_range.tflite" ]; then
  mkdir -p "$fixture"
  tmp=$(mktemp -d)
  if (cd "$tmp" && npm pack --silent @mediapipe/face_detection >/dev/null 2>&1); then
    tar -xzf "$tmp"/mediapipe-face_detection-*.tgz -C "$tmp"
    cp "$tmp"/package/*.tflite "$fixture"/ 2>/dev/null || true
  else
    echo "warning: could not fetch @mediapipe/face_detection; real-model tests will skip" >&2
  fi
  rm -rf "$tmp"
fi
echo "setup: done"
