# What `cmake --install` puts where (GNUInstallDirs): the game and the content
# tools in bin, the content pack in share/vresk (the game finds it there as
# ../share/vresk from itself, wherever the tree is moved), the desktop entry,
# the icons, the AppStream metainfo, the man pages and the licence. The files
# of packaging/ are filled in with the version here; the desktop entry and
# the metainfo are checked by their validators among the tests.

# The AppStream id; also the desktop entry's file name.
set(VRESK_APP_ID org.vreskremake.vresk)
set(VRESK_HOMEPAGE "https://vreskremake.org" CACHE STRING
    "Project page named in the metainfo; its screenshots/ holds the pictures the metainfo shows")

set(VRESK_PACKAGING ${PROJECT_SOURCE_DIR}/packaging)
set(VRESK_PACKAGING_OUT ${PROJECT_BINARY_DIR}/packaging)

# Values the templates name as @NAME@.
set(VRESK_MAN_DATA_DIR ${CMAKE_INSTALL_FULL_DATADIR}/vresk)
configure_file(${VRESK_PACKAGING}/vresk.desktop.in ${VRESK_PACKAGING_OUT}/${VRESK_APP_ID}.desktop @ONLY)
configure_file(${VRESK_PACKAGING}/vresk.metainfo.xml.in ${VRESK_PACKAGING_OUT}/${VRESK_APP_ID}.metainfo.xml @ONLY)

set(VRESK_INSTALLED_TOOLS vresk-mapc vresk-inspect vresk-obj vresk-sim)
set(vresk_man_pages vresk.6)
foreach(tool ${VRESK_INSTALLED_TOOLS})
  if(TARGET ${tool})
    list(APPEND vresk_man_pages ${tool}.1)
  endif()
endforeach()
foreach(page ${vresk_man_pages})
  configure_file(${VRESK_PACKAGING}/man/${page}.in ${VRESK_PACKAGING_OUT}/man/${page} @ONLY)
  string(REGEX MATCH "[0-9]$" section ${page})
  install(FILES ${VRESK_PACKAGING_OUT}/man/${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
endforeach()

install(TARGETS vresk RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
foreach(tool ${VRESK_INSTALLED_TOOLS})
  if(TARGET ${tool})
    install(TARGETS ${tool} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()

# The generated pack, as the game finds it beside itself in the build.
install(DIRECTORY ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/data DESTINATION ${CMAKE_INSTALL_DATADIR}/vresk)

install(FILES ${VRESK_PACKAGING_OUT}/${VRESK_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${VRESK_PACKAGING_OUT}/${VRESK_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The icon the content generator draws into the pack (data/icons/vresk-N.png,
# the same pictures as the window icon and the Windows executable's), in the
# hicolor theme under the name the desktop entry gives.
foreach(size 16 32 48 64 128 256)
  install(FILES ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/data/icons/vresk-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME vresk.png)
endforeach()

install(FILES ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/README.md
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/vresk)

if(BUILD_TESTING AND NOT CMAKE_CROSSCOMPILING)
  find_program(VRESK_DESKTOP_FILE_VALIDATE desktop-file-validate)
  find_program(VRESK_APPSTREAMCLI appstreamcli)
  find_program(VRESK_GROFF groff)
  # A missing validator fails its test by name (scripts/setup test installs them).
  foreach(v VRESK_DESKTOP_FILE_VALIDATE VRESK_APPSTREAMCLI VRESK_GROFF)
    if(NOT ${v})
      set(${v} ${v}-not-found)
    endif()
  endforeach()
  # Warnings, hints and remarks fail too: a clean file is the bar, not an
  # accepted one.
  add_test(NAME packaging_desktop_entry
           COMMAND ${VRESK_DESKTOP_FILE_VALIDATE} ${VRESK_PACKAGING_OUT}/${VRESK_APP_ID}.desktop)
  add_test(NAME packaging_metainfo
           COMMAND ${VRESK_APPSTREAMCLI} validate --no-net --pedantic --explain
                   ${VRESK_PACKAGING_OUT}/${VRESK_APP_ID}.metainfo.xml)
  set_tests_properties(packaging_desktop_entry PROPERTIES LABELS unit FAIL_REGULAR_EXPRESSION "(error|warning|hint): ")
  set_tests_properties(packaging_metainfo PROPERTIES LABELS unit FAIL_REGULAR_EXPRESSION "(^|\n)[EWIP]: ")
  # A player's build: with the tests off, configuring must not look for
  # GoogleTest or Google Benchmark (a REQUIRED search of a disabled package
  # fails the configure).
  add_test(NAME packaging_configure_without_tests
           COMMAND ${CMAKE_COMMAND} -S ${PROJECT_SOURCE_DIR} -B ${PROJECT_BINARY_DIR}/configure-without-tests
                   -G ${CMAKE_GENERATOR} -DBUILD_TESTING=OFF -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON
                   -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON)
  set_tests_properties(packaging_configure_without_tests PROPERTIES LABELS unit)
  foreach(page ${vresk_man_pages})
    # groff's own warnings (-ww) on standard error fail the page.
    add_test(NAME packaging_man_${page}
             COMMAND ${VRESK_GROFF} -man -ww -z -rCHECKSTYLE=3 ${VRESK_PACKAGING_OUT}/man/${page})
    set_tests_properties(packaging_man_${page} PROPERTIES LABELS unit FAIL_REGULAR_EXPRESSION ".")
  endforeach()
endif()
