# Runs the shape fuzzer for SECONDS over a fresh working corpus, seeded from
# SEEDS and from the shape files shipped in SHIPPED (those present).
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/corpus ${WORK}/shipped ${WORK}/tmp)
file(GLOB shipped ${SHIPPED}/menuskin*.dat)
if(shipped)
  file(COPY ${shipped} DESTINATION ${WORK}/shipped)
endif()
list(LENGTH shipped shipped_count)
message(STATUS "seeds: ${SEEDS} and ${shipped_count} shipped shape files")

# The fuzzer writes its scratch shape file into TMPDIR.
set(ENV{TMPDIR} ${WORK}/tmp)
execute_process(
  COMMAND ${FUZZER} -max_total_time=${SECONDS} -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
    -dict=${DICT} -artifact_prefix=${WORK}/ ${WORK}/corpus ${WORK}/shipped ${SEEDS}
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the fuzzer stopped with ${result}; the input that did it is in ${WORK}")
endif()
