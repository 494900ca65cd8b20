# Runs GALLERY (with ARGS, where @SHOTS@ stands for the run's picture folder)
# under xvfb-run at scale 1 and at the whole SCALE (default 2), each with its
# picture buttons saved (ZORV_GALLERY_BUTTONS), and has COMPARE
# (scale-compare) set each scaled button against the one at scale 1: a skin
# picture repeated in tiles, cut or shifted fails. SCREEN is the display at
# scale 1 (default 1400x900); the scaled run's display is SCALE times as
# large. The pictures of both runs stay in OUT for review.
if(NOT SCREEN)
  set(SCREEN 1400x900)
endif()
if(NOT SCALE)
  set(SCALE 2)
endif()
string(REPLACE "x" ";" _size ${SCREEN})
list(GET _size 0 _w)
list(GET _size 1 _h)
math(EXPR _sw "${_w} * ${SCALE}")
math(EXPR _sh "${_h} * ${SCALE}")
file(REMOVE_RECURSE ${OUT})
foreach(_run IN ITEMS "1 ${_w}x${_h}" "${SCALE} ${_sw}x${_sh}")
  separate_arguments(_pair UNIX_COMMAND "${_run}")
  list(GET _pair 0 _scale)
  list(GET _pair 1 _screen)
  set(_shots ${OUT}/scale-${_scale})
  file(MAKE_DIRECTORY ${_shots})
  string(REPLACE "@SHOTS@" "${_shots}" _args "${ARGS}")
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env QT_SCALE_FACTOR=${_scale}
            ZORV_GALLERY_BUTTONS=${_shots}/buttons
            ${XVFB_RUN} -a -s "-screen 0 ${_screen}x24" ${GALLERY} ${_args}
    RESULT_VARIABLE _rc OUTPUT_QUIET ERROR_VARIABLE _err)
  if(NOT _rc EQUAL 0)
    message(FATAL_ERROR "${GALLERY} at scale ${_scale} failed (${_rc}): ${_err}")
  endif()
endforeach()
execute_process(COMMAND ${COMPARE} ${OUT}/scale-1/buttons ${OUT}/scale-${SCALE}/buttons
                RESULT_VARIABLE _rc OUTPUT_VARIABLE _out ERROR_VARIABLE _err)
message(STATUS "${_out}")
if(NOT _rc EQUAL 0)
  message(FATAL_ERROR "picture buttons at scale ${SCALE} differ from scale 1 (${_rc}): ${_err}")
endif()
