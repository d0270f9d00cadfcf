# The parts of the configuration that differ when the game is cross-built for
# Windows (cmake/mingw-w64-x86_64.cmake, driven by scripts/windows): GoogleTest
# from the sources Debian ships, SDL2 as the static library built from
# Debian's source package, the data directory taken from the Linux build, and
# tests that run whole executables under Wine.
set(VRESK_WINDOWS_CROSS ON)

# M_PI and friends, which the strict C++ mode hides on this system.
add_compile_definitions(_USE_MATH_DEFINES)

set(VRESK_HOST_BIN "" CACHE PATH "bin directory of the Linux build: its data/ goes beside the game")

# The static SDL2 carries its system libraries (winmm, imm32, setupapi...) in
# its imported target.
if(NOT TARGET SDL2::SDL2 AND TARGET SDL2::SDL2-static)
  add_library(SDL2::SDL2 ALIAS SDL2::SDL2-static)
endif()

if(BUILD_TESTING)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  # Its own CMake files name the targets GTest::gtest, GTest::gtest_main...
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
endif()

# Tests without a Windows counterpart, listed when configuring: one makes its
# faults with POSIX means (/proc/self/mem, file modes), one inspects its own
# window with X tools through popen (a Windows popen runs cmd.exe; tests/wine
# checks the Windows game's window from outside instead), one starts
# vresk-sim through posix_spawn, one measures the heap with glibc's mallinfo2.
set(VRESK_WINDOWS_SKIPPED_TESTS unit_reliab_datapaths gl_app_window unit_sim_script unit_reliab_memory)
message(STATUS "Not built for Windows: unit_reliab_datapaths (POSIX-made faults), "
               "gl_app_window (X tools from inside the process), unit_sim_script (posix_spawn), "
               "unit_reliab_memory (mallinfo2)")

# The content tools run on the build machine; the game, the simulator and the
# tests read the data directory they made.
if(VRESK_HOST_BIN)
  add_custom_target(vresk_data ALL
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${VRESK_HOST_BIN}/data ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/data
    COMMENT "Copying the data directory of the Linux build")
endif()

# The executable's icon: the .ico the content generator drew into the Linux
# build's pack, compiled in as a resource.
if(VRESK_HOST_BIN)
  enable_language(RC)
  set(VRESK_ICON_RC ${CMAKE_BINARY_DIR}/vresk-icon.rc)
  file(WRITE ${VRESK_ICON_RC} "1 ICON \"${VRESK_HOST_BIN}/data/icons/vresk.ico\"\n")
endif()

function(vresk_windows_targets)
  # A window program: double-clicked, it opens no console beside the game.
  set_target_properties(vresk PROPERTIES WIN32_EXECUTABLE ON)
  if(VRESK_ICON_RC)
    target_sources(vresk PRIVATE ${VRESK_ICON_RC})
    set_source_files_properties(${VRESK_ICON_RC} TARGET_DIRECTORY vresk PROPERTIES OBJECT_DEPENDS
                                ${VRESK_HOST_BIN}/data/icons/vresk.ico)
  endif()
endfunction()
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL vresk_windows_targets)
