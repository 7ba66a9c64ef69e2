# When several areas are written at once, -DORVANTO_ALLOW_MISSING_SOURCES=ON
# drops a source listed before it exists (with a warning) instead of failing
# everyone's configure. Off by default: a listed source must exist.
option(ORVANTO_ALLOW_MISSING_SOURCES "Drop listed sources that do not exist yet" OFF)
function(orvanto_existing_sources out)
  set(kept "")
  foreach(src IN LISTS ARGN)
    if(IS_ABSOLUTE "${src}")
      set(path "${src}")
    else()
      set(path "${CMAKE_CURRENT_SOURCE_DIR}/${src}")
    endif()
    if(ORVANTO_ALLOW_MISSING_SOURCES AND NOT EXISTS "${path}" AND NOT src MATCHES "^\\$<")
      message(WARNING "Missing source dropped: ${path}")
    else()
      list(APPEND kept "${src}")
    endif()
  endforeach()
  set(${out} "${kept}" PARENT_SCOPE)
endfunction()

# Adds every immediate sub-folder of the current source folder that has its own
# CMakeLists.txt, so that a new area only adds its folder.
function(orvanto_add_child_dirs)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
       ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child IN LISTS children)
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child}
       AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# The test build links the project's libraries as shared objects: linked
# statically, each of about a hundred test executables carried its own copy of
# the whole program (about 370 MB each with the sanitizers, 20 GB in all, more
# than a CI machine's disk holds). The program's release build stays static.
option(ORVANTO_SHARED_LIBS "Build the project's libraries as shared objects" OFF)
if(ORVANTO_SHARED_LIBS)
  set(ORVANTO_LIBRARY_TYPE SHARED)
else()
  set(ORVANTO_LIBRARY_TYPE STATIC)
endif()

# A library of the application; it joins the library the host links.
function(orvanto_app_library name)
  if(NOT name MATCHES "^app_")
    message(FATAL_ERROR "Application library ${name}: its name starts with app_ (ARCHITECTURE.md)")
  endif()
  orvanto_existing_sources(sources ${ARGN})
  add_library(${name} ${ORVANTO_LIBRARY_TYPE} ${sources})
  target_link_libraries(${name} PUBLIC orvanto_policy)
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/app)
  set_property(GLOBAL APPEND PROPERTY ORVANTO_APP_LIBRARIES ${name})
endfunction()

# A library of the platform layer; public headers are included as
# "platform/<area>/<header>.h".
function(orvanto_platform_library name)
  if(NOT name MATCHES "^platform_")
    message(FATAL_ERROR "Platform library ${name}: its name starts with platform_ (ARCHITECTURE.md)")
  endif()
  orvanto_existing_sources(sources ${ARGN})
  add_library(${name} ${ORVANTO_LIBRARY_TYPE} ${sources})
  target_link_libraries(${name} PUBLIC orvanto_policy)
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
endfunction()

# A debug test executable would carry the debug info of everything it links
# (hundreds of MB each, tens of GB in all, more than a CI machine's disk holds):
# it keeps its symbols, so backtraces still name functions, and sheds the rest
# unless -DORVANTO_TEST_DEBUG_INFO=ON, for stepping through a test in gdb.
option(ORVANTO_TEST_DEBUG_INFO "Keep full debug info in test executables" OFF)
# What the sanitizers read when a test runs: system libraries' known reports
# are suppressed by name in tests/sanitizers/. The test preset sets the same
# options; these reach a bare ctest run too.
set(ORVANTO_SANITIZER_ENVIRONMENT "")
if(ORVANTO_SANITIZE)
  set(_supp ${PROJECT_SOURCE_DIR}/tests/sanitizers)
  set(ORVANTO_SANITIZER_ENVIRONMENT
      "ASAN_OPTIONS=detect_leaks=1:check_initialization_order=1:detect_stack_use_after_return=0"
      "LSAN_OPTIONS=suppressions=${_supp}/lsan.supp:print_suppressions=0"
      "UBSAN_OPTIONS=suppressions=${_supp}/ubsan.supp:print_stacktrace=1:halt_on_error=1")
endif()

# The sanitized build compiles without debug info at all: the test executables
# would shed it anyway, and with both sanitizers it doubles the compile time.
if(ORVANTO_SANITIZE AND NOT ORVANTO_TEST_DEBUG_INFO)
  set(CMAKE_C_FLAGS_DEBUG "")
  set(CMAKE_CXX_FLAGS_DEBUG "")
endif()

# Adds, when ctest starts, one test per GoogleTest suite of a test executable
# (cmake/OrvantoSuiteTests.cmake says why). SUFFIX tells apart a second run of
# the same executable; ENVIRONMENT adds to what every test is given.
# Usage: orvanto_discover_suites(target LABEL l TIMEOUT s [SERIAL] [SUFFIX s] [ENVIRONMENT v=x...])
function(orvanto_discover_suites target)
  cmake_parse_arguments(D "SERIAL" "LABEL;TIMEOUT;SUFFIX" "ENVIRONMENT" ${ARGN})
  # Unit suites take milliseconds: all of an executable's run in one process.
  # Page suites take seconds: four to a process. A serial or peer suite alone.
  if(D_SERIAL OR NOT D_LABEL MATCHES "^(unit|page)$")
    set(suites_per_process 1)
  elseif(D_LABEL STREQUAL "unit")
    set(suites_per_process 0)
  else()
    set(suites_per_process 4)
  endif()
  if(D_SERIAL)
    set(serial TRUE)
  else()
    set(serial FALSE)
  endif()
  set(environment "QT_QPA_PLATFORM=offscreen" "ORVANTO_TEST_OUTPUT=${CMAKE_BINARY_DIR}/test-output"
                  ${ORVANTO_SANITIZER_ENVIRONMENT} ${D_ENVIRONMENT})
  string(MAKE_C_IDENTIFIER "${target}${D_SUFFIX}" id)
  set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${id}_suites_include.cmake)
  file(GENERATE OUTPUT ${include_file} CONTENT
"include([==[${PROJECT_SOURCE_DIR}/cmake/OrvantoSuiteTests.cmake]==])
orvanto_suite_tests(
  EXECUTABLE [==[$<TARGET_FILE:${target}>]==]
  NAME [==[${target}]==]
  SUFFIX [==[${D_SUFFIX}]==]
  LABEL [==[${D_LABEL}]==]
  TIMEOUT ${D_TIMEOUT}
  SUITES_PER_PROCESS ${suites_per_process}
  LIST_FILE [==[${CMAKE_CURRENT_BINARY_DIR}/${id}_suites_${suites_per_process}.cmake]==]
  ENVIRONMENT [==[${environment}]==]
  $<$<BOOL:${serial}>:SERIAL>)
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()

# Test files are compiled into a few executables, one per kind of test and
# top folder (tests/app/*, tests/platform/*): test_app_unit, test_app_page,
# test_platform_unit, ... With unity batches, eight sanitized test files cost
# about what three cost alone, and a hundred executables' links and suite
# listings become a handful. A named set of tests (NAME) joins its kind's
# executable; orvanto_test_target() gives that executable, for definitions
# and dependencies. A set with a timeout or scheduling of its own, or marked
# ALONE (its suites are run more than once, or it starts other programs),
# keeps an executable of its own named NAME.
# LABEL is one of: unit, page, peer, slow.
# Usage: orvanto_add_test(NAME test_x LABEL unit SOURCES a.cpp LIBS lib [TIMEOUT s] [SERIAL] [ALONE])
# SERIAL: its tests run with no other test beside them (they time the UI thread).
set(ORVANTO_TEST_TIMEOUT 120)
function(orvanto_add_test)
  cmake_parse_arguments(T "SERIAL;ALONE" "NAME;LABEL;TIMEOUT" "SOURCES;LIBS" ${ARGN})
  set(timeout ${ORVANTO_TEST_TIMEOUT})
  if(T_TIMEOUT)
    set(timeout ${T_TIMEOUT})
  endif()
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
  string(REGEX MATCH "^[^/]+" top "${folder}")
  if(T_ALONE OR T_SERIAL OR NOT timeout EQUAL ORVANTO_TEST_TIMEOUT
     OR NOT top MATCHES "^(app|platform)$")
    set(executable ${T_NAME})
  else()
    set(executable test_${top}_${T_LABEL})
  endif()
  set_property(GLOBAL PROPERTY ORVANTO_TEST_TARGET_${T_NAME} ${executable})

  orvanto_existing_sources(listed ${T_SOURCES})
  set(sources "")
  foreach(src IN LISTS listed)
    if(IS_ABSOLUTE "${src}" OR src MATCHES "^\\$<")
      list(APPEND sources "${src}")
    else()
      list(APPEND sources "${CMAKE_CURRENT_SOURCE_DIR}/${src}")
    endif()
  endforeach()
  if(NOT TARGET ${executable})
    add_executable(${executable})
    target_link_libraries(${executable} PRIVATE orvanto_policy orvanto_test_support
                          GTest::gtest GTest::gmock)
    if(NOT executable STREQUAL T_NAME)
      set_target_properties(${executable} PROPERTIES
                            RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/tests)
    endif()
    if(NOT ORVANTO_TEST_DEBUG_INFO)
      target_link_options(${executable} PRIVATE -Wl,--strip-debug)
    endif()
    if(T_SERIAL)
      set(serial SERIAL)
    endif()
    orvanto_discover_suites(${executable} LABEL ${T_LABEL} TIMEOUT ${timeout} ${serial})
  endif()
  target_sources(${executable} PRIVATE ${sources})
  target_link_libraries(${executable} PRIVATE ${T_LIBS})
endfunction()

# The executable a named set of tests was compiled into.
function(orvanto_test_target out name)
  get_property(executable GLOBAL PROPERTY ORVANTO_TEST_TARGET_${name})
  if(NOT executable)
    message(FATAL_ERROR "No test set named ${name}")
  endif()
  set(${out} ${executable} PARENT_SCOPE)
endfunction()

# Compile definitions for a named set of tests (on the executable it joined).
function(orvanto_test_definitions name)
  orvanto_test_target(executable ${name})
  target_compile_definitions(${executable} PRIVATE ${ARGN})
endfunction()
