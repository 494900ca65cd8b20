# Runs a page gallery (GALLERY) under xvfb-run and checks that it wrote each
# of PICTURES (a list) with a plausible size; the pictures stay in OUT for
# review. SCREEN sets the virtual display's size (default 1400x900).
set(_pictures ${PICTURES})
if(NOT SCREEN)
  set(SCREEN 1400x900)
endif()
file(MAKE_DIRECTORY ${OUT})
foreach(_p IN LISTS _pictures)
  file(REMOVE ${OUT}/${_p})
endforeach()
execute_process(
  COMMAND ${XVFB_RUN} -a -s "-screen 0 ${SCREEN}x24" ${GALLERY} --screenshot-dir ${OUT}
  RESULT_VARIABLE _rc OUTPUT_QUIET ERROR_VARIABLE _err)
if(NOT _rc EQUAL 0)
  message(FATAL_ERROR "${GALLERY} failed (${_rc}): ${_err}")
endif()
foreach(_p IN LISTS _pictures)
  if(NOT EXISTS ${OUT}/${_p})
    message(FATAL_ERROR "${GALLERY}: ${_p} missing")
  endif()
  file(SIZE ${OUT}/${_p} _size)
  if(_size LESS 2000)
    message(FATAL_ERROR "${GALLERY}: ${_p} too small (${_size} bytes)")
  endif()
endforeach()
message(STATUS "wrote ${_pictures} to ${OUT}")
