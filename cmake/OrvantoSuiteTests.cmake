# Read by ctest before it runs (a test include file): adds one test per few
# GoogleTest suites of an executable, "<executable>/<Suite>+<Suite>...", which
# runs those suites' cases in one process (SUITES_PER_PROCESS; 0: all of them,
# one test named "<executable>"). A test executable with both sanitizers spends
# 1 to 2.5 CPU-seconds starting (relocating the project's shared libraries and
# registering their globals); once per case, then once per suite, that was
# most of the whole run's CPU time (the 425 unit cases of tests/app take 5 s in
# one process, 300 s of CPU in 146). The cases were written to run one after
# another, as a bare run of the executable does.
#
# The suite list is kept next to the executable and read again only when the
# executable is newer.
function(orvanto_suite_tests)
  cmake_parse_arguments(S "SERIAL" "EXECUTABLE;NAME;SUFFIX;LABEL;TIMEOUT;LIST_FILE;SUITES_PER_PROCESS"
                        "ENVIRONMENT" ${ARGN})
  if(NOT EXISTS "${S_EXECUTABLE}")
    add_test("${S_NAME}_NOT_BUILT" "${S_NAME}_NOT_BUILT")
    return()
  endif()
  if(NOT EXISTS "${S_LIST_FILE}" OR NOT "${S_LIST_FILE}" IS_NEWER_THAN "${S_EXECUTABLE}")
    _orvanto_write_suite_list()
  endif()
  include("${S_LIST_FILE}")
endfunction()

# Lists the executable's cases and writes one add_test per suite.
macro(_orvanto_write_suite_list)
  get_filename_component(_directory "${S_EXECUTABLE}" DIRECTORY)
  execute_process(COMMAND "${S_EXECUTABLE}" --gtest_list_tests
                  WORKING_DIRECTORY "${_directory}"
                  TIMEOUT 60
                  OUTPUT_VARIABLE _listing
                  ERROR_VARIABLE _errors
                  RESULT_VARIABLE _result)
  if(NOT _result EQUAL 0)
    message(FATAL_ERROR "Listing the tests of ${S_EXECUTABLE} failed (${_result}):\n${_listing}\n${_errors}")
  endif()
  # A case's parameter, printed after '#', may hold any character.
  string(REPLACE ";" "," _listing "${_listing}")
  string(REPLACE "\n" ";" _lines "${_listing}")
  set(_suites "")
  foreach(_line IN LISTS _lines)
    string(REGEX REPLACE "#.*" "" _line "${_line}")
    if(_line MATCHES "^([^ ]+)\\.[ ]*$")
      set(_suite "${CMAKE_MATCH_1}")
      list(APPEND _suites "${_suite}")
      set(_cases_${_suite} 0)
    elseif(_line MATCHES "^  [^ ]" AND DEFINED _suite)
      math(EXPR _cases_${_suite} "${_cases_${_suite}} + 1")
    endif()
  endforeach()
  if(NOT S_SUITES_PER_PROCESS)
    list(LENGTH _suites S_SUITES_PER_PROCESS)
    set(_whole TRUE)
  else()
    set(_whole FALSE)
  endif()
  set(_content "")
  set(_group "")
  set(_group_timeout 0)
  list(LENGTH _suites _count)
  set(_index 0)
  foreach(_suite IN LISTS _suites)
    # A hanging case is stopped after the executable's own limit per case,
    # plus half a minute for each other case of its suites (at most 20 minutes).
    math(EXPR _group_timeout "${_group_timeout} + ${S_TIMEOUT} + 30 * (${_cases_${_suite}} - 1)")
    list(APPEND _group "${_suite}")
    math(EXPR _index "${_index} + 1")
    list(LENGTH _group _size)
    if(_size LESS S_SUITES_PER_PROCESS AND _index LESS _count)
      continue()
    endif()
    if(_group_timeout GREATER 1200)
      set(_group_timeout 1200)
    endif()
    list(JOIN _group "+" _names)
    list(TRANSFORM _group APPEND ".*")
    list(JOIN _group ":" _filter)
    if(_whole)
      set(_test "${S_NAME}${S_SUFFIX}")
    else()
      set(_test "${S_NAME}/${_names}${S_SUFFIX}")
    endif()
    string(APPEND _content
      "add_test([==[${_test}]==] [==[${S_EXECUTABLE}]==] [==[--gtest_filter=${_filter}]==])\n"
      "set_tests_properties([==[${_test}]==] PROPERTIES WORKING_DIRECTORY [==[${_directory}]==]"
      " LABELS ${S_LABEL} TIMEOUT ${_group_timeout} RUN_SERIAL ${S_SERIAL}"
      " ENVIRONMENT [==[${S_ENVIRONMENT}]==])\n")
    set(_group "")
    set(_group_timeout 0)
  endforeach()
  if(_suites STREQUAL "")
    message(FATAL_ERROR "${S_EXECUTABLE} lists no tests:\n${_listing}")
  endif()
  file(WRITE "${S_LIST_FILE}" "${_content}")
endmacro()
