# Runs the e-map gallery under xvfb-run and checks that it wrote each
# picture with a plausible size; the pictures stay in OUT for review.
set(_pictures emap-editor.png emap-add-picture.png emap-window-alarm.png)
file(MAKE_DIRECTORY ${OUT})
foreach(_p IN LISTS _pictures)
  file(REMOVE ${OUT}/${_p})
endforeach()
execute_process(
  COMMAND ${XVFB_RUN} -a -s "-screen 0 1400x1100x24" ${GALLERY} --screenshot-dir ${OUT}
  RESULT_VARIABLE _rc OUTPUT_QUIET ERROR_VARIABLE _err)
if(NOT _rc EQUAL 0)
  message(FATAL_ERROR "e-map gallery failed (${_rc}): ${_err}")
endif()
foreach(_p IN LISTS _pictures)
  if(NOT EXISTS ${OUT}/${_p})
    message(FATAL_ERROR "e-map gallery: ${_p} missing")
  endif()
  file(SIZE ${OUT}/${_p} _size)
  if(_size LESS 2000)
    message(FATAL_ERROR "e-map gallery: ${_p} too small (${_size} bytes)")
  endif()
endforeach()
message(STATUS "wrote ${_pictures} to ${OUT}")
