# Runs the widget gallery under xvfb-run and checks that it wrote a picture
# of a plausible size; the picture stays in OUT for review.
file(MAKE_DIRECTORY ${OUT})
set(_file ${OUT}/widget-gallery.png)
file(REMOVE ${_file})
execute_process(
  COMMAND ${XVFB_RUN} -a -s "-screen 0 1700x1200x24" ${GALLERY} --screenshot ${_file}
  RESULT_VARIABLE _rc OUTPUT_QUIET ERROR_VARIABLE _err)
if(NOT _rc EQUAL 0 OR NOT EXISTS ${_file})
  message(FATAL_ERROR "widget gallery failed (${_rc}): ${_err}")
endif()
file(SIZE ${_file} _size)
if(_size LESS 50000)
  message(FATAL_ERROR "widget gallery: picture too small (${_size} bytes)")
endif()
message(STATUS "wrote ${_file}")
