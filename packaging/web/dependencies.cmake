# The web build's two halves that are not the demo's own sources, made once per build folder:
# SDL2 and libopenmpt cross-built with Emscripten from Debian's source packages into a sysroot,
# and the programs the build runs on this machine (soundtrack composer, picture maker) plus the
# Linux capture the browser tests compare against, from a native build of the same sources.

# --- SDL2 and libopenmpt for the browser (several minutes the first time, a stamp check after) ---
execute_process(
  COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/build-deps.sh ${OSKE_WEB_SYSROOT}
          ${PROJECT_BINARY_DIR}/deps/work
  RESULT_VARIABLE oske_deps_result)
if(NOT oske_deps_result EQUAL 0)
  message(FATAL_ERROR "Cross-building SDL2 and libopenmpt failed; see ${PROJECT_BINARY_DIR}/deps/work/build.log")
endif()

# --- the build machine's own programs, from a native build of these sources ---
set(OSKE_HOST_BUILD_TYPE RelWithDebInfo)
set(OSKE_HOST_TARGETS oske_compose oske_pictures oske-capture)
include(${PROJECT_SOURCE_DIR}/packaging/host_tools.cmake)
