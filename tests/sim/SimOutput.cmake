# The last step of every replay test: with the environment variable
# VRESK_SIM_RECORD set, the output becomes the recorded one; otherwise the
# two must be the same byte for byte, and a difference is shown as a diff.
# Included by RunSimCase.cmake and RunSimDemo.cmake.
function(vresk_record_or_compare actual expected what)
  if(DEFINED ENV{VRESK_SIM_RECORD})
    execute_process(COMMAND "${CMAKE_COMMAND}" -E copy "${actual}" "${expected}")
    message(STATUS "recorded ${expected}")
    return()
  endif()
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
