# Build conventions shared by every folder: warnings, ccache, the staged
# runtime tree, plug-in staging and test registration.

set(CMAKE_AUTOMOC ON)
set(CMAKE_AUTOUIC ON)
set(CMAKE_AUTORCC ON)

# ccache with the sloppiness precompiled headers need. Paths are hashed relative
# to the source tree, so several checkouts of the project share one cache.
find_program(ZORV_CCACHE ccache)
# A plain env starts in a millisecond; cmake -E env costs tens per compile.
find_program(ZORV_ENV env)
if(ZORV_CCACHE)
  if(ZORV_ENV)
    set(_env ${ZORV_ENV})
  else()
    set(_env ${CMAKE_COMMAND} -E env)
  endif()
  set(_launcher ${_env}
      CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
      CCACHE_BASEDIR=${CMAKE_SOURCE_DIR} CCACHE_NOHASHDIR=1
      ${ZORV_CCACHE})
  set(CMAKE_C_COMPILER_LAUNCHER ${_launcher})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${_launcher})
endif()

add_compile_options(-Wall -Wextra)
# A write, save, flush or close whose result is [[nodiscard]] cannot be ignored:
# a dropped result is how a failed write came to read as done.
add_compile_options(-Werror=unused-result)

# gold links the many test programs several times faster than the default
# linker, most of all their debug information. Programs only: in a shared
# library gold also exports the linker's own section symbols (_edata, _end,
# __bss_start), and a plug-in exports exactly its interface.
include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=gold ZORV_HAVE_GOLD)
if(ZORV_HAVE_GOLD)
  add_link_options($<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:-fuse-ld=gold>)
endif()

# Test programs are optimised less than the code they test: their own code
# does little at run time, and -O1 compiles it in three quarters of the time.
set(ZORV_TEST_OPT $<$<CONFIG:RelWithDebInfo,Release,MinSizeRel>:-O1>)
add_compile_definitions(QT_DEPRECATED_WARNINGS QT_NO_FOREACH)

option(ZORV_PCH "Precompile the Qt headers of Qt-heavy targets" ON)
option(ZORV_UNITY "Compile the large libraries' sources in batches" ON)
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

# Precompiled Qt headers. Each set is compiled once, by a host target of its
# own, and reused by every target that asks for it: one compile instead of
# one per library and test. The compiler takes a precompiled header only
# where the macros defined when it was made are defined alike, so a host
# defines no more than every user does (Qt's core and, for tests, QtTest);
# the users' own extra macros do not matter while the headers never read
# them (QtTest's qtest.h does read the module macros, so it stays out).
set(ZORV_PCH_CORE <QtCore/QtCore>)
set(ZORV_PCH_WIDGETS ${ZORV_PCH_CORE}
    <QtGui/QPainter> <QtGui/QPixmap> <QtGui/QImage> <QtGui/QMouseEvent> <QtGui/QStandardItemModel>
    <QtWidgets/QWidget> <QtWidgets/QDialog> <QtWidgets/QLabel> <QtWidgets/QPushButton>
    <QtWidgets/QToolButton> <QtWidgets/QBoxLayout> <QtWidgets/QGridLayout> <QtWidgets/QFrame>
    <QtWidgets/QLineEdit> <QtWidgets/QComboBox> <QtWidgets/QMenu> <QtWidgets/QTreeWidget>
    <QtWidgets/QTableWidget> <QtWidgets/QApplication> <QtWidgets/QScrollArea>
    <QtWidgets/QCheckBox> <QtWidgets/QSlider>)
set(ZORV_PCH_TEST ${ZORV_PCH_WIDGETS} <QtTest/qtestcase.h> <QtTest/qsignalspy.h>
    <QtTest/qtesteventloop.h>)

# zorv_pch_hosts(): the host targets; called once, at the top, after Qt is found.
function(zorv_pch_hosts)
  if(NOT ZORV_PCH OR TARGET zorv_pch_core)
    return()
  endif()
  set(_src ${CMAKE_BINARY_DIR}/pch/pch_host.cpp)
  if(NOT EXISTS ${_src})
    file(WRITE ${_src} "// Compiled only to make the precompiled headers.\n")
  endif()
  foreach(_h core widgets test)
    add_library(zorv_pch_${_h} OBJECT ${_src})
    set_target_properties(zorv_pch_${_h} PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
    string(TOUPPER ${_h} _H)
    target_precompile_headers(zorv_pch_${_h} PRIVATE ${ZORV_PCH_${_H}})
  endforeach()
  target_link_libraries(zorv_pch_core PRIVATE Qt5::Core)
  target_link_libraries(zorv_pch_widgets PRIVATE Qt5::Core)
  target_link_libraries(zorv_pch_test PRIVATE Qt5::Test)
  target_compile_options(zorv_pch_test PRIVATE ${ZORV_TEST_OPT})
endfunction()

# zorv_pch(<target>): precompiled Qt headers; widget targets pass WIDGETS.
function(zorv_pch target)
  if(NOT ZORV_PCH)
    return()
  endif()
  cmake_parse_arguments(P "WIDGETS" "" "" ${ARGN})
  zorv_pch_hosts()
  if(P_WIDGETS)
    target_precompile_headers(${target} REUSE_FROM zorv_pch_widgets)
  else()
    target_precompile_headers(${target} REUSE_FROM zorv_pch_core)
  endif()
endfunction()

# Gives test target <target> the tests' precompiled header, unless it was
# built with other code-generation options (sanitizers) or has its own; run
# at the end of the folder, when the caller has set the target up.
function(_zorv_test_pch target)
  if(NOT ZORV_PCH)
    return()
  endif()
  get_target_property(_own ${target} PRECOMPILE_HEADERS)
  get_target_property(_reuse ${target} PRECOMPILE_HEADERS_REUSE_FROM)
  get_target_property(_opts ${target} COMPILE_OPTIONS)
  if(_own OR _reuse OR "${_opts}" MATCHES "-fsanitize")
    return()
  endif()
  zorv_pch_hosts()
  target_precompile_headers(${target} REUSE_FROM zorv_pch_test)
  # A test's generated moc collection is mostly empty: loading the header
  # would cost more than it saves.
  get_target_property(_bin ${target} BINARY_DIR)
  set_source_files_properties(${_bin}/${target}_autogen/mocs_compilation.cpp
                              PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
endfunction()

# zorv_unity(<target>): compiles the target's sources in batches of eight
# (a header shared by a batch is read once). A source whose file-local names
# clash with another's stays out of the batches:
#   set_source_files_properties(x.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
function(zorv_unity target)
  if(ZORV_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
  endif()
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

# zorv_add_test(<name> SOURCES ... LIBS ... [LABELS ...] [TIMEOUT s] [ENV ...])
# A QtTest executable registered with CTest; widgets run offscreen.
function(zorv_add_test name)
  cmake_parse_arguments(T "" "TIMEOUT" "SOURCES;LIBS;LABELS;ENV" ${ARGN})
  zorv_test_executable(${name} SOURCES ${T_SOURCES} LIBS ${T_LIBS})
  zorv_test_run(${name} TARGET ${name} TIMEOUT "${T_TIMEOUT}" LABELS ${T_LABELS} ENV ${T_ENV})
endfunction()

# zorv_test_executable(<target> SOURCES ... LIBS ...): a QtTest executable
# without a CTest entry, for sources that run several times with different
# arguments or environments (see zorv_test_run).
function(zorv_test_executable name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  set_target_properties(${name} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/bin)
  target_compile_options(${name} PRIVATE ${ZORV_TEST_OPT})
  target_link_libraries(${name} PRIVATE Qt5::Test ${T_LIBS})
  target_compile_definitions(${name} PRIVATE
    ZORV_TEST_SOURCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}"
    ZORV_FIXTURE_DIR="${PROJECT_SOURCE_DIR}/tests/fixtures"
    ZORV_RUN_DIR="${ZORV_RUN_DIR}")
  cmake_language(EVAL CODE "cmake_language(DEFER CALL _zorv_test_pch [[${name}]])")
endfunction()

# zorv_test_run(<name> TARGET <test executable> [ARGS ...] [LABELS ...]
#               [TIMEOUT s] [ENV ...]): a CTest entry running the executable.
function(zorv_test_run name)
  cmake_parse_arguments(T "" "TARGET;TIMEOUT" "ARGS;LABELS;ENV" ${ARGN})
  add_test(NAME ${name} COMMAND ${T_TARGET} ${T_ARGS})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  # The longest tests start first (a fresh build has no timings of its own
  # yet): a long test started last would run on alone.
  set_tests_properties(${name} PROPERTIES
    TIMEOUT ${T_TIMEOUT}
    COST ${T_TIMEOUT}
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

include(ZorvSanitizedTest)
