#!/usr/bin/env bash
# Cross-builds the two libraries the demo links (SDL2 and libopenmpt) for the browser with
# Emscripten, from Debian's own source packages, pinned, into a sysroot. Emscripten's "ports"
# would fetch their sources from the network at build time; these come from the archive the
# machine already uses. Idempotent: a sysroot whose stamp names the same versions is left as it is.
#
#   build-deps.sh SYSROOT WORKDIR
#
# The source index is fetched into WORKDIR with a private apt configuration made from the
# system's own archive entries (as deb-src), so nothing in /etc/apt changes.
set -euo pipefail
source "$(dirname "$(realpath "$0")")/../debian-sources.sh"

SDL2_VERSION=2.26.5+dfsg-1
OPENMPT_VERSION=0.6.9-1

here=$(dirname "$(realpath "$0")")
sysroot=$(realpath -m "$1")
work=$(realpath -m "$2")
stamp="$sysroot/.oske-deps"
want="libsdl2=$SDL2_VERSION libopenmpt=$OPENMPT_VERSION web"

jobs=${OSKE_DEPS_JOBS:-2}
# Debian's Emscripten finds its JavaScript modules (acorn, terser) only there.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}

[[ -f $stamp && $(cat "$stamp") == "$want" ]] && exit 0

rm -rf "$sysroot" "$work"
mkdir -p "$sysroot" "$work"
log="$work/build.log"
echo "Cross-building SDL2 $SDL2_VERSION and libopenmpt $OPENMPT_VERSION for the web (log: $log)"

# --- the sources: Debian's, pinned ---
debian_sources "$work" "$log" "libsdl2=$SDL2_VERSION" "libopenmpt=$OPENMPT_VERSION"
cd "$work"
sdl_src=$(find "$work" -maxdepth 1 -type d -name 'libsdl2-*' | head -n1)
openmpt_src=$(find "$work" -maxdepth 1 -type d -name 'libopenmpt-*' | head -n1)

# The two builds are independent: run them side by side, each on one core.
build_sdl2() {
    # The checks' answers, known for Debian 12's Emscripten: each would run the compiler once.
    local seed=()
    if [[ $(emcc --version | head -n1) == *" 3.1.6 "* ]]; then
        seed=(-C "$here/sdl2-checks.cmake")
    fi
    # Static, GLES (WebGL 2) only, no threads; what a page has no use for is left out.
    emcmake cmake "${seed[@]}" -S "$sdl_src" -B "$work/sdl2-build" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$sysroot" \
        -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF \
        -DSDL_OPENGL=OFF -DSDL_OPENGLES=ON -DSDL_PTHREADS=OFF \
        -DSDL_JOYSTICK=OFF -DSDL_HAPTIC=OFF -DSDL_HIDAPI=OFF -DSDL_SENSOR=OFF -DSDL_POWER=OFF
    cmake --build "$work/sdl2-build" -j"$jobs"
    cmake --install "$work/sdl2-build"
}

build_openmpt() {
    # The tarball's config.sub predates Emscripten's host triplet: Debian's current one knows it.
    cp /usr/share/misc/config.sub /usr/share/misc/config.guess "$openmpt_src/build-aux/"
    mkdir -p "$work/openmpt-build"
    cd "$work/openmpt-build"
    emconfigure "$openmpt_src/configure" --host=wasm32-unknown-emscripten --prefix="$sysroot" \
        --enable-static --disable-shared \
        --disable-openmpt123 --disable-examples --disable-tests --disable-doxygen-doc \
        --without-zlib --without-mpg123 --without-ogg --without-vorbis --without-vorbisfile \
        --without-pulseaudio --without-portaudio --without-portaudiocpp --without-sndfile \
        --without-flac \
        CFLAGS="-O2 -fexceptions" CXXFLAGS="-O2 -fexceptions" LDFLAGS="-fexceptions"
    emmake make -j"$jobs"
    emmake make install
}

# The two builds are independent: side by side, one's configure runs while the other compiles.
build_sdl2 >"$work/sdl2.log" 2>&1 &
sdl_pid=$!
build_openmpt >"$work/openmpt.log" 2>&1 || { cat "$work/openmpt.log" >>"$log"; wait "$sdl_pid"; exit 1; }
wait "$sdl_pid" || { cat "$work/sdl2.log" >>"$log"; exit 1; }
cat "$work/sdl2.log" "$work/openmpt.log" >>"$log"

# Their licences travel with the release.
mkdir -p "$sysroot/share/oske-licences"
cp "$sdl_src/LICENSE.txt" "$sysroot/share/oske-licences/SDL2.txt"
cp "$openmpt_src/LICENSE" "$sysroot/share/oske-licences/libopenmpt.txt"

echo "$want" >"$stamp"
echo "Web dependencies ready in $sysroot"
