# Build conventions shared by every folder: warnings, ccache, the staged
# runtime tree, plug-in staging and test registration.

set(CMAKE_AUTOMOC ON)
set(CMAKE_AUTOUIC ON)
set(CMAKE_AUTORCC ON)

# ccache with the sloppiness precompiled headers need. Paths are hashed relative
# to the source tree, so several checkouts of the project share one cache.
find_program(ZORV_CCACHE ccache)
if(ZORV_CCACHE)
  set(_launcher ${CMAKE_COMMAND} -E env
      CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
      CCACHE_BASEDIR=${CMAKE_SOURCE_DIR} CCACHE_NOHASHDIR=1
      ${ZORV_CCACHE})
  set(CMAKE_C_COMPILER_LAUNCHER ${_launcher})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${_launcher})
endif()

add_compile_options(-Wall -Wextra)
add_compile_definitions(QT_DEPRECATED_WARNINGS QT_NO_FOREACH)

option(ZORV_PCH "Precompile the Qt headers of Qt-heavy targets" ON)
option(ZORV_TSAN "Build with ThreadSanitizer" OFF)
option(ZORV_ASAN "Build with AddressSanitizer" OFF)
if(ZORV_TSAN)
  add_compile_options(-fsanitize=thread)
  add_link_options(-fsanitize=thread)
endif()
if(ZORV_ASAN)
  add_compile_options(-fsanitize=address -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address)
endif()

# The staged runtime tree: bin/Zorv3, bin/SDK/<dir>/, User/, Resources/, Language/.
set(ZORV_RUN_DIR ${CMAKE_BINARY_DIR}/run)
set(ZORV_BIN_DIR ${ZORV_RUN_DIR}/bin)
set(ZORV_SDK_DIR ${ZORV_BIN_DIR}/SDK)
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${ZORV_BIN_DIR})
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${ZORV_BIN_DIR})
set(CMAKE_BUILD_RPATH_USE_ORIGIN ON)
set(CMAKE_BUILD_RPATH "$ORIGIN")
set(CMAKE_INSTALL_RPATH "$ORIGIN")

# zorv_pch(<target>): precompiled Qt headers; widget targets pass WIDGETS.
function(zorv_pch target)
  if(NOT ZORV_PCH)
    return()
  endif()
  cmake_parse_arguments(P "WIDGETS" "" "" ${ARGN})
  set(_h <QtCore/QObject> <QtCore/QString> <QtCore/QList> <QtCore/QMap>
         <QtCore/QMutex> <QtCore/QThread> <QtCore/QDebug>)
  if(P_WIDGETS)
    list(APPEND _h <QtWidgets/QWidget> <QtWidgets/QDialog> <QtWidgets/QLabel>
                   <QtWidgets/QPushButton> <QtGui/QPainter>)
  endif()
  target_precompile_headers(${target} PRIVATE ${_h})
endfunction()

# zorv_file_version(<target>): the binary carries the project's version in
# a section of its own, which the version dialog reads back from the file.
set(_i 0)
foreach(_part MAJOR MINOR PATCH TWEAK)
  set(ZORV_VERSION_${_i} 0)
  if(NOT "${PROJECT_VERSION_${_part}}" STREQUAL "")
    set(ZORV_VERSION_${_i} ${PROJECT_VERSION_${_part}})
  endif()
  math(EXPR _i "${_i} + 1")
endforeach()
set(ZORV_FILE_VERSION_SOURCE ${CMAKE_BINARY_DIR}/generated/zfileversion_note.cpp)
configure_file(${CMAKE_CURRENT_LIST_DIR}/zfileversion_note.cpp.in ${ZORV_FILE_VERSION_SOURCE} @ONLY)
function(zorv_file_version target)
  target_sources(${target} PRIVATE ${ZORV_FILE_VERSION_SOURCE})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/platform)
endfunction()

# zorv_plugin(<target> DIR <SDK sub-folder> OUTPUT <name> SOURCES ...)
# A dlopen()ed plug-in staged under bin/SDK/<DIR>/ that finds its own
# libraries beside it (RUNPATH $ORIGIN) and exports only what it marks.
function(zorv_plugin target)
  cmake_parse_arguments(P "SHARED" "DIR;OUTPUT" "SOURCES" ${ARGN})
  if(P_SHARED)
    add_library(${target} SHARED ${P_SOURCES})
  else()
    add_library(${target} MODULE ${P_SOURCES})
  endif()
  set_target_properties(${target} PROPERTIES
    OUTPUT_NAME ${P_OUTPUT}
    LIBRARY_OUTPUT_DIRECTORY ${ZORV_SDK_DIR}/${P_DIR}
    C_VISIBILITY_PRESET hidden
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
    BUILD_RPATH "$ORIGIN")
  target_link_options(${target} PRIVATE -Wl,--no-undefined)
  zorv_file_version(${target})
endfunction()

# zorv_add_test(<name> SOURCES ... LIBS ... [LABELS ...] [TIMEOUT s])
# A QtTest executable registered with CTest; widgets run offscreen.
function(zorv_add_test name)
  cmake_parse_arguments(T "" "TIMEOUT" "SOURCES;LIBS;LABELS;ENV" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  set_target_properties(${name} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/bin)
  target_link_libraries(${name} PRIVATE Qt5::Test ${T_LIBS})
  target_compile_definitions(${name} PRIVATE
    ZORV_TEST_SOURCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}"
    ZORV_FIXTURE_DIR="${PROJECT_SOURCE_DIR}/tests/fixtures"
    ZORV_RUN_DIR="${ZORV_RUN_DIR}")
  add_test(NAME ${name} COMMAND ${name})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  set_tests_properties(${name} PROPERTIES
    TIMEOUT ${T_TIMEOUT}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_LOGGING_RULES=*.debug=false;${T_ENV}")
  if(T_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${T_LABELS}")
  endif()
endfunction()

# zorv_add_subdirs(): add every direct or nested sub-folder that has a
# CMakeLists.txt (intermediate folders hold none), so that new features only
# add their own folder.
function(zorv_add_subdirs)
  file(GLOB_RECURSE _lists RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
       CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  list(SORT _lists)
  foreach(_l IN LISTS _lists)
    get_filename_component(_d ${_l} DIRECTORY)
    add_subdirectory(${_d})
  endforeach()
endfunction()
