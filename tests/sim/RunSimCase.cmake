# One replay: a data directory made from the built content pack with the
# case's own level as its map, the script run twice, both outputs compared
# with each other (determinism) and with the recorded output.
#
# -DSIM= -DMAPC= -DPACK=<bin>/data -DLEVEL= -DSCRIPT= -DEXPECTED= -DWORK=
# -DARGS="extra vresk-sim options"
# -DCRLF=ON hands both level and script over with "\r\n" line ends.
# -DEMULATOR=wine64 runs Windows builds of the two tools; the data directory is
# then handed over as a Windows path (drive letter, backslashes).
# With the environment variable VRESK_SIM_RECORD set, the output is written
# to EXPECTED instead of being compared.
cmake_minimum_required(VERSION 3.20)
include(${CMAKE_CURRENT_LIST_DIR}/SimOutput.cmake)

if(NOT EXISTS "${PACK}/Maps")
  message(FATAL_ERROR "no content pack at ${PACK}: build the vresk_data target first")
endif()
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
file(COPY "${PACK}" DESTINATION "${WORK}")
if(CRLF)
  foreach(input LEVEL SCRIPT)
    get_filename_component(name "${${input}}" NAME)
    file(READ "${${input}}" text)
    string(REPLACE "\n" "\r\n" text "${text}")
    file(WRITE "${WORK}/${name}" "${text}")
    set(${input} "${WORK}/${name}")
  endforeach()
endif()
set(data "${WORK}")
if(EMULATOR)
  string(REPLACE "/" "\\" data "Z:${WORK}")
endif()
execute_process(COMMAND ${EMULATOR} "${MAPC}" "${LEVEL}" -o "${WORK}/data/Maps/E1M1"
                RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the level ${LEVEL} does not compile: ${err}")
endif()

separate_arguments(extra UNIX_COMMAND "${ARGS}")
foreach(run 1 2)
  vresk_run_sim("${WORK}/run${run}.out" QUIET --data "${data}" ${extra} "${SCRIPT}")
endforeach()
vresk_require_same("${WORK}/run2.out" "${WORK}/run1.out" "a second run of the same script")
vresk_record_or_compare("${WORK}/run1.out" "${EXPECTED}" "the output")
