# Runs a fuzzer for SECONDS over a fresh working corpus, seeded from SEEDS and
# from the files shipped in SHIPPED that match SHIPPED_GLOB (by default the
# shape files; those present).
if(NOT SHIPPED_GLOB)
  set(SHIPPED_GLOB menuskin*.dat)
endif()
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/corpus ${WORK}/shipped ${WORK}/tmp)
set(shipped)
if(SHIPPED)
  file(GLOB shipped ${SHIPPED}/${SHIPPED_GLOB})
endif()
if(shipped)
  file(COPY ${shipped} DESTINATION ${WORK}/shipped)
endif()
list(LENGTH shipped shipped_count)
message(STATUS "seeds: ${SEEDS} and ${shipped_count} shipped files")

# The fuzzers write their scratch files into TMPDIR.
set(ENV{TMPDIR} ${WORK}/tmp)
execute_process(
  COMMAND ${FUZZER} -max_total_time=${SECONDS} -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
    -dict=${DICT} -artifact_prefix=${WORK}/ ${WORK}/corpus ${WORK}/shipped ${SEEDS}
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the fuzzer stopped with ${result}; the input that did it is in ${WORK}")
endif()
