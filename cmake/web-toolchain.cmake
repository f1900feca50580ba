# Cross build for the browser with Debian's emscripten: the programs become .js + .wasm pairs
# that web/ loads into its page.
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)

# emcc runs its JavaScript helpers with the Node.js on PATH, which may not look in Debian's module
# folder by itself.
set(WIREBOX_NODE_ENV env NODE_PATH=/usr/share/nodejs)
set(CMAKE_C_COMPILER_LAUNCHER ${WIREBOX_NODE_ENV})
set(CMAKE_CXX_COMPILER_LAUNCHER ${WIREBOX_NODE_ENV})
set(CMAKE_C_LINKER_LAUNCHER ${WIREBOX_NODE_ENV})
set(CMAKE_CXX_LINKER_LAUNCHER ${WIREBOX_NODE_ENV})
set(ENV{NODE_PATH} /usr/share/nodejs)
