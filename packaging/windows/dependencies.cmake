# The Windows cross build's two halves that are not the demo's own sources, made once per build
# folder: SDL2 and libopenmpt cross-built from Debian's source packages into a sysroot, and the
# programs the build runs on this machine (soundtrack composer, picture maker) plus the Linux
# capture the Wine tests compare against, from a native build of the same sources.

# --- SDL2 and libopenmpt for Windows, into the sysroot the toolchain file searches (several
# minutes the first time, a stamp check after) ---
execute_process(
  COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/build-deps.sh ${OSKE_WIN_SYSROOT}
          ${PROJECT_BINARY_DIR}/deps/work ${CMAKE_CURRENT_LIST_DIR}/mingw-w64-x86_64.cmake
  RESULT_VARIABLE oske_deps_result)
if(NOT oske_deps_result EQUAL 0)
  message(FATAL_ERROR "Cross-building SDL2 and libopenmpt failed; see ${PROJECT_BINARY_DIR}/deps/work/build.log")
endif()

# --- the build machine's own programs, from a native build of these sources, with the frame
# comparer the Wine tests use ---
set(OSKE_HOST_BUILD_TYPE ${CMAKE_BUILD_TYPE})
set(OSKE_HOST_EXTRA_ARGS -DOSKE_WINE_TEST_TOOLS=ON)
set(OSKE_HOST_FRAME_DIFF ${PROJECT_BINARY_DIR}/host/packaging/windows/tests/oske_frame_diff)
set(OSKE_HOST_EXTRA_BYPRODUCTS ${OSKE_HOST_FRAME_DIFF})
include(${PROJECT_SOURCE_DIR}/packaging/host_tools.cmake)
