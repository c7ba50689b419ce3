# Sourced by the web scripts: Emscripten from Debian's package, with the Node.js modules it needs.
# Debian's emscripten finds node-acorn only through Debian's module folders, and the machine's
# node may not be Debian's own.
export NODE_PATH="/usr/share/nodejs:/usr/lib/nodejs${NODE_PATH:+:$NODE_PATH}"

# Emscripten's version, e.g. 3.1.6: it keys the cache of libraries built with it.
emcc_version() {
  emcc --version 2>/dev/null | awk 'NR == 1 { match($0, /[0-9]+\.[0-9]+\.[0-9]+/); print substr($0, RSTART, RLENGTH) }'
}
