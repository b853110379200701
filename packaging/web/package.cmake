# The web release: oske-<version>-web.zip with one folder that any static web server can serve.
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_FILE_NAME oske-${PROJECT_VERSION}-web)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
# Emscripten's output is not for strip.
set(CPACK_STRIP_FILES OFF)
unset(CPACK_PACKAGING_INSTALL_PREFIX)
