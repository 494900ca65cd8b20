# Runs the gallery once per kind under xvfb-run and checks that each run
# wrote a picture; the pictures are left in OUT for review.
file(MAKE_DIRECTORY ${OUT})
foreach(_run IN ITEMS "playback 9 panegrid-playback-9.png" "live 16 panegrid-live-16.png"
                      "alarm 4 panegrid-alarm-4.png")
  separate_arguments(_args UNIX_COMMAND "${_run}")
  list(GET _args 0 _kind)
  list(GET _args 1 _split)
  list(GET _args 2 _file)
  file(REMOVE ${OUT}/${_file})
  execute_process(
    COMMAND ${XVFB_RUN} -a -s "-screen 0 1400x1000x24" ${GALLERY} --kind ${_kind}
            --split ${_split} --screenshot ${OUT}/${_file}
    RESULT_VARIABLE _rc OUTPUT_QUIET ERROR_VARIABLE _err)
  if(NOT _rc EQUAL 0 OR NOT EXISTS ${OUT}/${_file})
    message(FATAL_ERROR "gallery ${_kind} ${_split} failed (${_rc}): ${_err}")
  endif()
  file(SIZE ${OUT}/${_file} _size)
  if(_size LESS 10000)
    message(FATAL_ERROR "gallery ${_kind} ${_split}: picture too small (${_size} bytes)")
  endif()
  message(STATUS "wrote ${OUT}/${_file}")
endforeach()
