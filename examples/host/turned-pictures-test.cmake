# Runs one lectoro-host demo on a tablet held turned, painting every step, and checks that the
# run says so first, that each picture is the turned tablet's screen (1024 x 768 points at
# scale 2), that the host saw its screen fill the window at each (it reports any that did not,
# and exits with 7) and that the output matches EXPECTED (a regular expression).
# -DHOST=<program> -DBOOK=<folder> -DARGS=<demo and its value> -DPICTURES=<folder, emptied first>
# -DEXPECTED_OUTPUT=<regex>
file(REMOVE_RECURSE ${PICTURES})
execute_process(COMMAND ${HOST} --book ${BOOK} ${ARGS} --tablet-turned --pictures ${PICTURES}
  RESULT_VARIABLE code
  OUTPUT_VARIABLE output
  ERROR_VARIABLE errors)
message("${output}${errors}")
if(NOT "${code}" STREQUAL "0")
  message(FATAL_ERROR "lectoro-host exited with '${code}', expected 0")
endif()
if(NOT "${output}" MATCHES "^Held: a tablet, turned [(]1024 x 768[)]\n")
  message(FATAL_ERROR "lectoro-host did not say first that it holds a tablet turned")
endif()
if(NOT "${output}${errors}" MATCHES "${EXPECTED_OUTPUT}")
  message(FATAL_ERROR "lectoro-host output lacks '${EXPECTED_OUTPUT}'")
endif()
file(GLOB pictures ${PICTURES}/*.png)
list(LENGTH pictures count)
if(count EQUAL 0)
  message(FATAL_ERROR "the demo painted no pictures into ${PICTURES}")
endif()
set(wrong "")
foreach(picture ${pictures})
  # A PNG's header: the signature, then the IHDR chunk's length and name, then its width and
  # height, four bytes each, big-endian.
  file(READ ${picture} size OFFSET 16 LIMIT 8 HEX)
  if(NOT size STREQUAL "0000080000000600")
    get_filename_component(name ${picture} NAME)
    list(APPEND wrong "${name} (header ${size})")
  endif()
endforeach()
if(wrong)
  string(REPLACE ";" "\n  " wrong "${wrong}")
  message(FATAL_ERROR "pictures that are not 2048 x 1536:\n  ${wrong}")
endif()
message("${count} pictures of 2048 x 1536")
