# One bounded libFuzzer run, started by CTest (see skyvorn_fuzz_target in SkyvornHelpers.cmake):
#   cmake -DFUZZER=<program> -DCORPUS=<dir> -DSEEDS=<dir or empty> -DSECONDS=<n> -DMAX_LEN=<n> -P SkyvornFuzzRun.cmake
# Every run starts from the committed seeds alone: the corpus directory, where the run writes the inputs
# it finds, is emptied first, and the random seed is fixed, so a run can be repeated.
file(REMOVE_RECURSE ${CORPUS})
file(MAKE_DIRECTORY ${CORPUS})
execute_process(
  COMMAND ${FUZZER} -seed=1 -max_len=${MAX_LEN} -max_total_time=${SECONDS} -rss_limit_mb=2048 ${CORPUS} ${SEEDS}
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${FUZZER} failed: ${result}")
endif()
