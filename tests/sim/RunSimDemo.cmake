# One demo replay: vresk-sim --demo on the built content pack, its output
# compared with the state the game wrote when it recorded the demo.
#
# -DSIM= -DDATA=<bin> -DDEMO= -DEXPECTED= -DWORK= [-DARGS="extra vresk-sim options"]
# -DEMULATOR=wine64 runs a Windows build of vresk-sim.
# With the environment variable VRESK_SIM_RECORD set, the output is written
# to EXPECTED instead (after a deliberate gameplay change).
cmake_minimum_required(VERSION 3.20)
include(${CMAKE_CURRENT_LIST_DIR}/SimOutput.cmake)

file(MAKE_DIRECTORY "${WORK}")
separate_arguments(extra UNIX_COMMAND "${ARGS}")
vresk_run_sim("${WORK}/replay.out" --data "${DATA}" ${extra} --demo "${DEMO}"
              HINT "(a demo recorded on other data must be recorded again: bench/demos/record)")
vresk_record_or_compare("${WORK}/replay.out" "${EXPECTED}" "the replay of ${DEMO}")
