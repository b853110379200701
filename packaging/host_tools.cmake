# What a cross build runs on this machine (the soundtrack composer, the picture maker) and the
# Linux capture its tests compare against: a native build of these same sources in
# ${PROJECT_BINARY_DIR}/host. Before including, set OSKE_HOST_BUILD_TYPE, and optionally
# OSKE_HOST_EXTRA_ARGS (more -D options), OSKE_HOST_EXTRA_BYPRODUCTS and OSKE_HOST_TARGETS (only
# these are built; all by default).
include(ExternalProject)
set(OSKE_HOST_DIR ${PROJECT_BINARY_DIR}/host)
set(OSKE_HOST_COMPOSE ${OSKE_HOST_DIR}/tools/compose/oske_compose)
set(OSKE_HOST_PICTURES ${OSKE_HOST_DIR}/tools/pictures/oske_pictures)
set(OSKE_HOST_CAPTURE ${OSKE_HOST_DIR}/tools/capture/oske-capture)
set(oske_host_build)
if(OSKE_HOST_TARGETS)
  set(oske_host_build BUILD_COMMAND ${CMAKE_COMMAND} --build . --target ${OSKE_HOST_TARGETS})
endif()
ExternalProject_Add(oske_host
  SOURCE_DIR ${PROJECT_SOURCE_DIR}
  BINARY_DIR ${OSKE_HOST_DIR}
  CMAKE_ARGS -DCMAKE_BUILD_TYPE=${OSKE_HOST_BUILD_TYPE} -DOSKE_BUILD_TESTS=OFF -DOSKE_BUILD_BENCH=OFF
             ${OSKE_HOST_EXTRA_ARGS}
  ${oske_host_build}
  INSTALL_COMMAND ""
  BUILD_ALWAYS ON
  BUILD_BYPRODUCTS ${OSKE_HOST_COMPOSE} ${OSKE_HOST_PICTURES} ${OSKE_HOST_CAPTURE}
                   ${OSKE_HOST_EXTRA_BYPRODUCTS})

# Build-time programs under their usual names, so tools/ runs them as in a native build.
foreach(tool compose pictures)
  string(TOUPPER ${tool} upper)
  add_executable(oske_${tool} IMPORTED GLOBAL)
  set_target_properties(oske_${tool} PROPERTIES IMPORTED_LOCATION ${OSKE_HOST_${upper}})
  add_dependencies(oske_${tool} oske_host)
endforeach()
