# Helpers shared by every area's CMakeLists.txt.

# A library is linked by its target name, resolved when the build is generated, so an area may name one
# configured after it; a name that is no target (a misspelt or missing library) fails the configuration
# instead of becoming a linker flag. System libraries are linked through imported targets or by path.
set(CMAKE_LINK_LIBRARIES_ONLY_TARGETS ON)

# Adds every direct sub-folder of DIR that has a CMakeLists.txt (in name order).
function(skyvorn_add_areas dir)
  if(EXISTS ${CMAKE_SOURCE_DIR}/${dir}/CMakeLists.txt)
    add_subdirectory(${CMAKE_SOURCE_DIR}/${dir} ${CMAKE_BINARY_DIR}/${dir})
    return()
  endif()
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_SOURCE_DIR}/${dir} ${CMAKE_SOURCE_DIR}/${dir}/*)
  list(SORT children)
  foreach(child IN LISTS children)
    if(IS_DIRECTORY ${CMAKE_SOURCE_DIR}/${dir}/${child} AND EXISTS ${CMAKE_SOURCE_DIR}/${dir}/${child}/CMakeLists.txt)
      add_subdirectory(${CMAKE_SOURCE_DIR}/${dir}/${child} ${CMAKE_BINARY_DIR}/${dir}/${child})
    endif()
  endforeach()
endfunction()

# skyvorn_library(NAME SOURCES... [LIBS ...] [PRIVATE_LIBS ...])
# A static library of one area; the repository root is the include root ("engine/core/State.h").
function(skyvorn_library name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS;PRIVATE_LIBS" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${A_LIBS} PRIVATE ${A_PRIVATE_LIBS})
  # platform_x belongs to the platform layer, engine_x to the engine, and so on.
  string(REGEX MATCH "^[a-z]+" layer ${name})
  set_property(GLOBAL APPEND PROPERTY SKYVORN_LAYER_${layer} ${name})
endfunction()

# skyvorn_unit_test(NAME SOURCES... LIBS...)   runs without a display, also in the sanitizer build
function(skyvorn_unit_test name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  if(SKYVORN_FUZZ AND NOT SKYVORN_SANITIZE)
    return()
  endif()
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  # A hung test fails after two minutes instead of holding up the whole suite.
  gtest_discover_tests(${name} PROPERTIES LABELS unit TIMEOUT 120 DISCOVERY_TIMEOUT 60
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
endfunction()

# skyvorn_server_test(NAME SOURCES... LIBS...)   a unit test program whose cases share one costly fixture (a
# server it starts once): registered as one test, so the fixture is made once per program, not once per case
function(skyvorn_server_test name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  if(SKYVORN_FUZZ AND NOT SKYVORN_SANITIZE)
    return()
  endif()
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  add_test(NAME ${name} COMMAND ${name} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  set_tests_properties(${name} PROPERTIES LABELS unit TIMEOUT 300)
endfunction()

# skyvorn_integration_test(NAME SOURCES... LIBS...)   needs an X display (make test runs these under Xvfb)
function(skyvorn_integration_test name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  if(SKYVORN_SANITIZE OR SKYVORN_FUZZ)
    return()
  endif()
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${name} PROPERTIES LABELS integration TIMEOUT 180 DISCOVERY_TIMEOUT 60 RUN_SERIAL TRUE
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
endfunction()

# skyvorn_fuzz_target(NAME SOURCES... LIBS... [SECONDS n] [MAX_LEN bytes])   a libFuzzer target run for a
# bounded time from its committed seeds (seeds/<NAME> beside it), with inputs of at most MAX_LEN bytes
function(skyvorn_fuzz_target name)
  cmake_parse_arguments(A "" "SECONDS;MAX_LEN" "SOURCES;LIBS" ${ARGN})
  if(NOT SKYVORN_FUZZ)
    return()
  endif()
  if(NOT A_SECONDS)
    set(A_SECONDS 20)
  endif()
  if(NOT A_MAX_LEN)
    set(A_MAX_LEN 4096)
  endif()
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_LIBS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set(seeds ${CMAKE_CURRENT_SOURCE_DIR}/seeds/${name})
  if(NOT EXISTS ${seeds})
    set(seeds "")
  endif()
  add_test(NAME ${name}
    COMMAND ${CMAKE_COMMAND} -DFUZZER=$<TARGET_FILE:${name}> -DCORPUS=${CMAKE_CURRENT_BINARY_DIR}/${name}_corpus
      -DSEEDS=${seeds} -DSECONDS=${A_SECONDS} -DMAX_LEN=${A_MAX_LEN} -P ${CMAKE_SOURCE_DIR}/cmake/SkyvornFuzzRun.cmake
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  set_tests_properties(${name} PROPERTIES LABELS fuzz TIMEOUT 600)
endfunction()

# skyvorn_benchmark(NAME SOURCES... LIBS...)   Google Benchmark program (not run by make test)
function(skyvorn_benchmark name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT SKYVORN_BENCH OR SKYVORN_SANITIZE OR SKYVORN_FUZZ)
    return()
  endif()
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_LIBS} benchmark::benchmark benchmark::benchmark_main)
endfunction()
