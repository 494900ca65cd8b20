# Runs the staging script SCRIPT three times in WORK: on a fresh tree, after
# the operator changed it, and after the sample changed.
function(stage)
  execute_process(COMMAND ${CMAKE_COMMAND} -DSRC=${WORK}/sample -DDST=${WORK}/run/User -P ${SCRIPT}
                  RESULT_VARIABLE _rc)
  if(NOT _rc EQUAL 0)
    message(FATAL_ERROR "staging failed: ${_rc}")
  endif()
endfunction()
function(expect file text)
  file(READ ${WORK}/run/User/${file} _got)
  if(NOT _got STREQUAL text)
    message(FATAL_ERROR "${file}: expected '${text}', found '${_got}'")
  endif()
endfunction()

file(REMOVE_RECURSE ${WORK})
file(WRITE ${WORK}/sample/admin/data.xml "catalogue 1")
file(WRITE ${WORK}/sample/Config.ini "config 1")

stage()
expect(admin/data.xml "catalogue 1")
expect(Config.ini "config 1")
execute_process(COMMAND stat -c %a ${WORK}/run/User/admin/data.xml ${WORK}/run/User/admin
                OUTPUT_VARIABLE _modes)
if(NOT _modes STREQUAL "600\n700\n")
  message(FATAL_ERROR "not owner-only: ${_modes}")
endif()

# The operator's changes and own files survive a rebuild of the same sample.
file(WRITE ${WORK}/run/User/admin/data.xml "operator's catalogue")
file(WRITE ${WORK}/run/User/admin/alarmlink.xml "operator's links")
file(REMOVE ${WORK}/run/User/Config.ini)
stage()
expect(admin/data.xml "operator's catalogue")
expect(admin/alarmlink.xml "operator's links")
expect(Config.ini "config 1")

# A changed sample is staged anew; files it does not hold stay.
file(WRITE ${WORK}/sample/admin/data.xml "catalogue 2")
stage()
expect(admin/data.xml "catalogue 2")
expect(Config.ini "config 1")
expect(admin/alarmlink.xml "operator's links")
file(GLOB _left ${WORK}/run/User/*.seeding ${WORK}/run/User/.*.seeding ${WORK}/run/User/admin/.*.seeding)
if(_left)
  message(FATAL_ERROR "temporary files left: ${_left}")
endif()

# And kept again until the next change.
file(WRITE ${WORK}/run/User/admin/data.xml "operator's catalogue 2")
stage()
expect(admin/data.xml "operator's catalogue 2")
file(REMOVE_RECURSE ${WORK})
