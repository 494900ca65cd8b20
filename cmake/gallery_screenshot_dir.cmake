# Runs a gallery tool under xvfb-run with --screenshot-dir OUT and checks
# that it wrote each picture with a plausible size; the pictures stay in OUT
# for review. Arguments: XVFB_RUN, GALLERY, OUT, NAME (for the messages) and
# PICTURES, the file names separated by commas.
string(REPLACE "," ";" _pictures "${PICTURES}")
file(MAKE_DIRECTORY ${OUT})
foreach(_p IN LISTS _pictures)
  file(REMOVE ${OUT}/${_p})
endforeach()
execute_process(
  COMMAND ${XVFB_RUN} -a -s "-screen 0 1400x900x24" ${GALLERY} --screenshot-dir ${OUT}
  RESULT_VARIABLE _rc OUTPUT_QUIET ERROR_VARIABLE _err)
if(NOT _rc EQUAL 0)
  message(FATAL_ERROR "${NAME} failed (${_rc}): ${_err}")
endif()
foreach(_p IN LISTS _pictures)
  if(NOT EXISTS ${OUT}/${_p})
    message(FATAL_ERROR "${NAME}: ${_p} missing")
  endif()
  file(SIZE ${OUT}/${_p} _size)
  if(_size LESS 2000)
    message(FATAL_ERROR "${NAME}: ${_p} too small (${_size} bytes)")
  endif()
endforeach()
message(STATUS "wrote ${_pictures} to ${OUT}")
