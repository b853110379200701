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
include(ExternalProject)
set(OSKE_HOST_DIR ${PROJECT_BINARY_DIR}/host)
set(OSKE_HOST_COMPOSE ${OSKE_HOST_DIR}/tools/compose/oske_compose)
set(OSKE_HOST_PICTURES ${OSKE_HOST_DIR}/tools/pictures/oske_pictures)
set(OSKE_HOST_CAPTURE ${OSKE_HOST_DIR}/tools/capture/oske-capture)
ExternalProject_Add(oske_host
  SOURCE_DIR ${PROJECT_SOURCE_DIR}
  BINARY_DIR ${OSKE_HOST_DIR}
  CMAKE_ARGS -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOSKE_BUILD_TESTS=OFF -DOSKE_BUILD_BENCH=OFF
  BUILD_COMMAND ${CMAKE_COMMAND} --build . --target oske_compose oske_pictures oske-capture
  INSTALL_COMMAND ""
  BUILD_ALWAYS ON
  BUILD_BYPRODUCTS ${OSKE_HOST_COMPOSE} ${OSKE_HOST_PICTURES} ${OSKE_HOST_CAPTURE})

# Build-time programs under their usual names, so tools/ runs them as in a native build.
foreach(tool compose pictures)
  string(TOUPPER ${tool} upper)
  add_executable(oske_${tool} IMPORTED GLOBAL)
  set_target_properties(oske_${tool} PROPERTIES IMPORTED_LOCATION ${OSKE_HOST_${upper}})
  add_dependencies(oske_${tool} oske_host)
endforeach()
