# Configures the clang fuzz build, builds it and runs the fuzzer for a fixed time.
# Variables: ROOT (source tree), BUILD (build folder), SECONDS.
set(project ${ROOT}/tests/fuzz/project)
execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${project} -B ${BUILD} -G Ninja
          -DCMAKE_CXX_COMPILER=${CLANGXX} -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVANTO_ROOT=${ROOT}
  RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "fuzz build: configure failed")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "fuzz build: build failed")
endif()
file(MAKE_DIRECTORY ${BUILD}/corpus)
execute_process(
  COMMAND ${BUILD}/db_fuzzer -max_total_time=${SECONDS} -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
          ${BUILD}/corpus ${ROOT}/tests/fuzz/seeds
  WORKING_DIRECTORY ${BUILD}
  RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "fuzzer found a fault (see the output above and the crash file in ${BUILD})")
endif()
