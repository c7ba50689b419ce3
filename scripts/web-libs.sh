#!/usr/bin/env bash
# Builds the libraries of the browser version (SDL2, Bullet, SQLite, Dear ImGui) with
# Emscripten from Debian's source packages, once per version, into a cache folder outside the
# checkout. Prints the folder the libraries were installed into (its include/ and lib/).
#   scripts/web-libs.sh
# Emscripten's own library "ports" download at build time, so none of them is used.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/web-env.sh

cache="${XDG_CACHE_HOME:-$HOME/.cache}/tarnwick-web"
mkdir -p "$cache"

# The version of a source package as apt knows it, e.g. 2.26.5+dfsg-1.
source_version() {
  apt-cache showsrc "$1" 2>/dev/null | awk '/^Version:/ {print $2; exit}'
}

# apt-get source needs deb-src lines; they are made from the machine's own deb lines, so the
# sources come from the same place as its packages.
ensure_deb_src() {
  if [ -n "$(source_version libsdl2)" ]; then return; fi
  local sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  local made=/etc/apt/sources.list.d/tarnwick-deb-src.sources
  echo "adding deb-src entries made from this machine's apt sources: $made" >&2
  {
    for f in /etc/apt/sources.list.d/*.sources; do
      [ -f "$f" ] && [ "$f" != "$made" ] || continue
      grep -qi '^Types:.*\bdeb\b' "$f" || continue
      # Only Debian's own archive: the other sources have no source packages we need.
      grep -qi '^Signed-By:.*debian-archive-keyring' "$f" || continue
      sed -E 's/^Types:.*/Types: deb-src/I' "$f"
      echo
    done
  } | "${sudo_cmd[@]}" tee "$made.new" >/dev/null
  if [ -f /etc/apt/sources.list ]; then
    sed -nE 's/^deb(\s)/deb-src\1/p' /etc/apt/sources.list |
      "${sudo_cmd[@]}" tee /etc/apt/sources.list.d/tarnwick-deb-src.list >/dev/null
  fi
  "${sudo_cmd[@]}" mv "$made.new" "$made"
  "${sudo_cmd[@]}" apt-get update -q >&2
  if [ -z "$(source_version libsdl2)" ]; then
    echo "error: apt has no source packages even after adding deb-src entries ($made)" >&2
    exit 1
  fi
}

# Unpacks a source package into $cache/src/NAME-VERSION and prints that folder.
fetch_source() {
  local name=$1 version=$2
  local dir="$cache/src/$name-$version"
  if [ ! -f "$dir/.unpacked" ]; then
    rm -rf "$dir" "$dir.tmp"
    mkdir -p "$dir.tmp"
    (cd "$dir.tmp" && apt-get source -q "$name=$version" >&2)
    local tree
    tree=$(find "$dir.tmp" -mindepth 1 -maxdepth 1 -type d | head -n 1)
    mv "$tree" "$dir"
    rm -rf "$dir.tmp"
    touch "$dir/.unpacked"
  fi
  echo "$dir"
}

jobs=${TW_WEB_JOBS:-$(nproc)}

build_sdl2() {
  local src=$1 prefix=$2
  emcmake cmake -S "$src" -B "$src/build-web" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF \
    -DSDL_THREADS=OFF >&2
  cmake --build "$src/build-web" -j "$jobs" >&2
  cmake --install "$src/build-web" >&2
}

build_bullet() {
  local src=$1 prefix=$2
  emcmake cmake -S "$src" -B "$src/build-web" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF -DBUILD_CPU_DEMOS=OFF \
    -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_BULLET2_DEMOS=OFF -DBUILD_EXTRAS=OFF -DBUILD_UNIT_TESTS=OFF \
    -DBUILD_PYBULLET=OFF -DBUILD_ENET=OFF -DBUILD_CLSOCKET=OFF -DBUILD_BULLET3=OFF \
    -DINSTALL_LIBS=ON -DUSE_GRAPHICAL_BENCHMARK=OFF -DCMAKE_CXX_FLAGS="-w" >&2
  cmake --build "$src/build-web" -j "$jobs" --target BulletDynamics BulletCollision LinearMath >&2
  mkdir -p "$prefix/lib" "$prefix/include/bullet"
  find "$src/build-web" -name 'lib*.a' -exec cp {} "$prefix/lib/" \;
  (cd "$src/src" && find . -name '*.h' -exec cp --parents {} "$prefix/include/bullet/" \;)
}

# The amalgamation (one sqlite3.c) is made by the source tree's own build on this machine, then
# compiled for the browser: single-threaded, no loadable extensions, and every connection in
# exclusive locking mode. The browser has no shared memory between processes, and the
# write-ahead log does without it only in that mode; one copy of the game per data folder holds
# its files anyway. Without it each frame's commit would create, write and delete a journal.
# Optimised for size: the browser compiles each function the first time it runs, and opening the
# store runs SQLite's parser, code generator and virtual machine before the game's first frame.
# At -Os that code is 40% smaller and compiled that much sooner; the game's few statements a
# frame do not feel the difference.
build_sqlite() {
  local src=$1 prefix=$2
  mkdir -p "$src/build-host"
  (cd "$src/build-host" && [ -f Makefile ] || ../configure -q >&2)
  make -C "$src/build-host" -j "$jobs" sqlite3.c >&2
  mkdir -p "$prefix/lib" "$prefix/include"
  emcc -Os -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_DEFAULT_LOCKING_MODE=1 -c "$src/build-host/sqlite3.c" \
    -o "$src/build-host/sqlite3.o" >&2
  emar rcs "$prefix/lib/libsqlite3.a" "$src/build-host/sqlite3.o"
  cp "$src/build-host/sqlite3.h" "$src/build-host/sqlite3ext.h" "$prefix/include/" 2>/dev/null ||
    cp "$src/build-host/sqlite3.h" "$prefix/include/"
}

# zlib, for the recordings of runs: its C files compiled as they are.
build_zlib() {
  local src=$1 prefix=$2
  local out="$src/build-web"
  mkdir -p "$out" "$prefix/lib" "$prefix/include"
  local objects=()
  for f in adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast inflate \
    inftrees trees uncompr zutil; do
    emcc -O2 -w -I"$src" -c "$src/$f.c" -o "$out/$f.o" >&2
    objects+=("$out/$f.o")
  done
  emar rcs "$prefix/lib/libz.a" "${objects[@]}"
  cp "$src/zlib.h" "$src/zconf.h" "$prefix/include/"
}

# ImGui and its SDL2 and OpenGL 3 backends, the latter for WebGL 2 (OpenGL ES 3).
build_imgui() {
  local src=$1 prefix=$2
  local out="$src/build-web"
  mkdir -p "$out" "$prefix/lib" "$prefix/include/imgui/backends"
  local objects=()
  for f in imgui imgui_draw imgui_tables imgui_widgets imgui_demo \
    backends/imgui_impl_sdl backends/imgui_impl_opengl3; do
    em++ -O2 -w -DIMGUI_IMPL_OPENGL_ES3 -I"$src" -I"$root/include/SDL2" -c "$src/$f.cpp" -o "$out/$(basename $f).o" >&2 &
    objects+=("$out/$(basename $f).o")
  done
  wait
  emar rcs "$prefix/lib/libimgui.a" "${objects[@]}"
  cp "$src"/imgui.h "$src"/imconfig.h "$src"/imgui_internal.h "$src"/imstb_*.h \
    "$prefix/include/imgui/"
  cp "$src"/backends/imgui_impl_sdl.h "$src"/backends/imgui_impl_opengl3*.h \
    "$prefix/include/imgui/backends/"
}

# Builds one library into $cache/NAME-VERSION-emscripten-EMCC-RECIPE unless it is there already,
# and copies it into the shared install folder ($root). A library's folder holds its own files
# only: were it to hold copies of the others' as they were when it was built, copying it in would
# put an old build of another library back. Prints nothing.
build_one() {
  local name=$1 builder=$2 version
  version=$(source_version "$name")
  if [ -z "$version" ]; then
    echo "error: apt knows no source package $name" >&2
    exit 1
  fi
  # Keyed by the source's version, Emscripten's and the recipe (the builder and this function): a
  # changed recipe rebuilds.
  local recipe
  recipe=$({ declare -f "$builder"; declare -f build_one; } | sha256sum | cut -c1-8)
  local prefix="$cache/$name-$version-emscripten-$(emcc_version)-$recipe"
  if [ ! -f "$prefix/.built" ]; then
    echo "building $name $version for the browser into $prefix" >&2
    local src
    src=$(fetch_source "$name" "$version")
    rm -rf "$prefix"
    # Libraries that build on others (ImGui on SDL2) find them in the shared root.
    mkdir -p "$prefix"
    "$builder" "$src" "$prefix"
    touch "$prefix/.built"
  fi
  cp -a "$prefix/." "$root/"
}

ensure_deb_src
# Not the root-EMCC folder of earlier versions of this script, whose libraries' folders held
# copies of each other.
root="$cache/libs-$(emcc_version)"
mkdir -p "$root"
build_one libsdl2 build_sdl2
build_one bullet build_bullet
build_one sqlite3 build_sqlite
build_one imgui build_imgui
build_one zlib build_zlib
echo "$root"
