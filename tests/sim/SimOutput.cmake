# The steps every replay test shares: running vresk-sim into a file, and
# comparing what it printed with another output or with the recorded one.
# Included by RunSimCase.cmake and RunSimDemo.cmake, which set SIM and, for a
# Windows build, EMULATOR.

# vresk_run_sim(OUT [QUIET] [HINT text] ARGS...): vresk-sim ARGS with its
# output in the file OUT. A status other than 0 fails the test with what the
# program wrote to its error stream and the hint; with QUIET, so does any
# message at all.
function(vresk_run_sim out)
  cmake_parse_arguments(R "QUIET" "HINT" "" ${ARGN})
  execute_process(COMMAND ${EMULATOR} "${SIM}" ${R_UNPARSED_ARGUMENTS}
                  RESULT_VARIABLE rc OUTPUT_FILE "${out}" ERROR_VARIABLE err)
  if(NOT rc EQUAL 0 OR (R_QUIET AND NOT err STREQUAL ""))
    message(FATAL_ERROR "vresk-sim ended with status ${rc}: ${err}${R_HINT}")
  endif()
endfunction()

# Fails the test unless the files actual and expected hold the same bytes,
# showing the difference as a diff.
function(vresk_require_same actual expected what)
  execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${actual}" "${expected}"
                  RESULT_VARIABLE same)
  if(NOT same EQUAL 0)
    find_program(DIFF diff)
    if(DIFF)
      execute_process(COMMAND "${DIFF}" -u "${expected}" "${actual}" OUTPUT_VARIABLE d)
      message("${d}")
    endif()
    message(FATAL_ERROR "${what} differs from ${expected} (got ${actual})")
  endif()
endfunction()

# The last step of every replay test: with the environment variable
# VRESK_SIM_RECORD set, the output becomes the recorded one; otherwise the
# two must be the same byte for byte.
function(vresk_record_or_compare actual expected what)
  if(DEFINED ENV{VRESK_SIM_RECORD})
    execute_process(COMMAND "${CMAKE_COMMAND}" -E copy "${actual}" "${expected}")
    message(STATUS "recorded ${expected}")
    return()
  endif()
  vresk_require_same("${actual}" "${expected}" "${what}")
endfunction()
