# cmake --install: one flavour's brogh, vorblan (the same for both), brogh-console, their manual pages, the BBS
# template brogh.cfg and the demo door (configuration, word list) under share/, laid
# out as a Debian program is.
# cpack -G DEB packs the same tree into a .deb.
include(GNUInstallDirs)

set(BROGH_INSTALL_FLAVOUR dos CACHE STRING "The flavour cmake --install puts in place: dos or os2")
set_property(CACHE BROGH_INSTALL_FLAVOUR PROPERTY STRINGS dos os2)
if(NOT BROGH_INSTALL_FLAVOUR MATCHES "^(dos|os2)$")
  message(FATAL_ERROR "BROGH_INSTALL_FLAVOUR must be dos or os2, not '${BROGH_INSTALL_FLAVOUR}'")
endif()

install(TARGETS brogh_${BROGH_INSTALL_FLAVOUR} vorblan_program brogh_console_program
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# Manual pages go in compressed, as Debian keeps them (-n: no time stamp inside).
set(man_pages)
foreach(page brogh.1 vorblan.1 brogh-console.1)
  set(compressed ${CMAKE_BINARY_DIR}/man/${page}.gz)
  add_custom_command(
    OUTPUT ${compressed}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
    COMMAND gzip -9nc ${CMAKE_SOURCE_DIR}/man/${page} > ${compressed}
    DEPENDS ${CMAKE_SOURCE_DIR}/man/${page}
    COMMENT "Compressing the manual page ${page}")
  list(APPEND man_pages ${compressed})
endforeach()
add_custom_target(man_pages ALL DEPENDS ${man_pages})
install(FILES ${man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# The configuration a sysop copies for a BBS (DOOR.SYS, a daily limit, lines 1-2 to
# fill in), kept apart from the demo's local-mode one so a BBS never starts from that.
install(FILES dist/brogh.cfg DESTINATION ${CMAKE_INSTALL_DATADIR}/brogh)
# The demo door: copy the folder, start brogh there.
install(FILES demo/brogh.cfg demo/words.txt ${DEMO_WORDS}
        DESTINATION ${CMAKE_INSTALL_DATADIR}/brogh/demo)
install(FILES README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_PACKAGE_NAME brogh)
set(CPACK_PACKAGE_VERSION 1.3.0)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Quib's Hangman, a BBS door game, and its word-list editor")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "brogh is a text-mode Hangman game that a bulletin-board system starts for one caller\n"
       "at a time (a BBS door, reading DOOR.SYS, DORINFOn.DEF or DOOR32.SYS); vorblan is the\n"
       "sysop's editor of its word list. This package holds the ${BROGH_INSTALL_FLAVOUR} flavour.")
set(CPACK_PACKAGE_CONTACT "brogh maintainers <brogh@localhost>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Dependencies from the shared libraries the binaries load (the C library; the C++
# run-time and libtelnet too where they are not linked in).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
