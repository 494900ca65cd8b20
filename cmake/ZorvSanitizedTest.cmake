# zorv_add_sanitized_test(NAME <name> SOURCES ... SANITIZER address|thread
#                         [LIBS ...] [INCLUDES ...] [ENV ...] [LABELS ...] [TIMEOUT s])
# A QtTest of the default suite run under a sanitizer. Only SOURCES -- the
# test and the few production sources it exercises -- are compiled with the
# sanitizer; LIBS (Qt, our other libraries) are linked as they are, so a
# check costs a handful of compiles, not a second build of the tree. SOURCES
# must therefore not also come in through LIBS.
#
# The whole-tree sanitizer builds (ZORV_ASAN, ZORV_TSAN, used by the manual
# checks) build such a test like any other when it asks for their sanitizer
# and leave it out when it asks for the other one: the two do not mix.
function(zorv_add_sanitized_test)
  cmake_parse_arguments(S "" "NAME;SANITIZER;TIMEOUT" "SOURCES;LIBS;INCLUDES;ENV;LABELS" ${ARGN})
  if(NOT S_NAME OR NOT S_SOURCES)
    message(FATAL_ERROR "zorv_add_sanitized_test: NAME and SOURCES are required")
  endif()
  if(S_SANITIZER STREQUAL "address")
    set(_flags -fsanitize=address -fno-omit-frame-pointer)
    set(_label asan)
    set(_tree ZORV_ASAN)
    set(_other ZORV_TSAN)
    set(_env "ASAN_OPTIONS=detect_leaks=1:abort_on_error=1")
  elseif(S_SANITIZER STREQUAL "thread")
    set(_flags -fsanitize=thread)
    set(_label tsan)
    set(_tree ZORV_TSAN)
    set(_other ZORV_ASAN)
    # The suppressions name frames inside uninstrumented Qt and glibc only.
    set(_env "TSAN_OPTIONS=halt_on_error=1:exitcode=66:second_deadlock_stack=1:suppressions=${PROJECT_SOURCE_DIR}/tests/core/tsan.supp")
  else()
    message(FATAL_ERROR "zorv_add_sanitized_test(${S_NAME}): SANITIZER is address or thread")
  endif()
  if(${_other})
    return()
  endif()
  zorv_add_test(${S_NAME} SOURCES ${S_SOURCES} LIBS ${S_LIBS} TIMEOUT "${S_TIMEOUT}"
                LABELS ${_label} ${S_LABELS} ENV ${_env} ${S_ENV})
  if(NOT ${_tree})
    target_compile_options(${S_NAME} PRIVATE ${_flags})
    target_link_options(${S_NAME} PRIVATE ${_flags})
  endif()
  if(S_INCLUDES)
    target_include_directories(${S_NAME} PRIVATE ${S_INCLUDES})
  endif()
endfunction()
