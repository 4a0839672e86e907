#!/usr/bin/env bash
# Installs the Debian packages the build, the content tools and the tests need, when missing.
set -euo pipefail
packages=(
    build-essential cmake ninja-build lld pkg-config ccache python3 clang-format clang libclang-rt-14-dev
    libsdl2-dev libepoxy-dev libglm-dev libgl1-mesa-dri libegl-mesa0 libegl-dev
    libopenal-dev libvorbis-dev libogg-dev
    libcurl4-openssl-dev zlib1g-dev libjpeg62-turbo-dev
    libfreetype-dev libfontconfig-dev libcairo2-dev
    fonts-dejavu-core fonts-liberation2
    libgtest-dev libgmock-dev libbenchmark-dev openssl iproute2
)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
