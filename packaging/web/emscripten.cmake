# Cross-compiling for the browser with Debian's Emscripten. OSKE_WEB_SYSROOT is where
# build-deps.sh put SDL2 and libopenmpt; Emscripten's own system libraries are found as usual.
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)

if(NOT OSKE_WEB_SYSROOT)
  set(OSKE_WEB_SYSROOT ${CMAKE_BINARY_DIR}/deps/sysroot CACHE PATH "Cross-built SDL2 and libopenmpt")
endif()
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES OSKE_WEB_SYSROOT)
# Ours first: Emscripten's sysroot has SDL 1 headers under the same names.
list(PREPEND CMAKE_FIND_ROOT_PATH ${OSKE_WEB_SYSROOT})
# Only the sysroot's .pc files, never the Linux ones.
set(ENV{PKG_CONFIG_LIBDIR} ${OSKE_WEB_SYSROOT}/lib/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")
# Debian's Emscripten finds its JavaScript modules (acorn, terser) only there; the link runs them.
set(ENV{NODE_PATH} /usr/share/nodejs)
set(CMAKE_C_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)
set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)
