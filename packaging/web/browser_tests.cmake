# The web build's tests: the release zip unpacked, checked as a folder, served over HTTP on this
# machine and opened in Debian's Chromium (headless, WebGL 2 on its software renderer), driven by
# chromium-driver through selenium. Build the zip first (the `package` target).
find_program(OSKE_CHROMIUM chromium REQUIRED)
find_program(OSKE_CHROMEDRIVER chromedriver REQUIRED)
# Debian's own Python: selenium and Pillow are its packages, not another Python's.
set(OSKE_DEBIAN_PYTHON /usr/bin/python3)

set(zip ${PROJECT_BINARY_DIR}/oske-${PROJECT_VERSION}-web.zip)
set(unpacked ${CMAKE_CURRENT_BINARY_DIR}/browser-tests)
set(folder ${unpacked}/oske-${PROJECT_VERSION}-web)
set(tests ${CMAKE_CURRENT_SOURCE_DIR}/tests)

add_test(NAME web.unpack_release
  COMMAND sh -c "rm -rf '${unpacked}' && mkdir -p '${unpacked}' && cd '${unpacked}' && \
${CMAKE_COMMAND} -E tar xf '${zip}'")
set_tests_properties(web.unpack_release PROPERTIES FIXTURES_SETUP oske_web_release)

add_test(NAME web.release_folder
  COMMAND bash ${tests}/release_folder.sh ${folder} ${PROJECT_BINARY_DIR}/music.xm)
foreach(case play timeline_end no_webgl2 hidden_tab context_loss bad_files)
  add_test(NAME web.browser_${case}
    COMMAND ${OSKE_DEBIAN_PYTHON} ${tests}/browser_tests.py ${folder} ${case})
  list(APPEND OSKE_WEB_TESTS web.browser_${case})
endforeach()
add_test(NAME web.browser_frames
  COMMAND ${OSKE_DEBIAN_PYTHON} ${tests}/browser_tests.py ${folder} frames ${OSKE_HOST_CAPTURE}
          ${PROJECT_BINARY_DIR}/music.xm)

set_tests_properties(web.release_folder web.browser_frames ${OSKE_WEB_TESTS} PROPERTIES
  FIXTURES_REQUIRED oske_web_release
  TIMEOUT 900)
