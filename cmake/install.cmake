# Installing: the programs and stand-ins in bin/, the help texts in share/dustwhistler/help/, the
# manual pages in share/man/. CPack turns the same into the Debian package `dustwhistler`.
include(GNUInstallDirs)

set(dwx_installed_programs
  dwxdoor chargen dwxedit dwxsetup dwxpack dwxunpk
  localbbs argrant arrevoke dwx-uuencode dwx-uudecode barter)
set(dwx_present_programs)
foreach(program ${dwx_installed_programs})
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    list(APPEND dwx_present_programs ${program})
  endif()
endforeach()

# Installing and packaging need only the programs, not the tests: `programs` builds them, and
# the install step does not build everything first.
add_custom_target(programs DEPENDS ${dwx_present_programs})
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

install(DIRECTORY ${CMAKE_SOURCE_DIR}/data/help/ DESTINATION ${CMAKE_INSTALL_DATADIR}/dustwhistler/help)
foreach(section 6 8)
  file(GLOB pages CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/man/*.${section})
  if(pages)
    install(FILES ${pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
  endif()
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME dustwhistler)
set(CPACK_PACKAGE_VENDOR "Dustwhistler")
set(CPACK_PACKAGE_CONTACT "Dustwhistler maintainers <dustwhistler@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Wild West role-playing door game for a BBS")
set(CPACK_PACKAGE_DESCRIPTION "Callers create and keep a frontier character, read the game's help texts and visit the trading post. The package holds the door, the character creator, the sysop's editor and setup program, the network pack and unpack tools, and stand-ins for the BBS programs they start.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
find_program(DWX_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(DWX_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)  # libc6, libstdc++6, libncursesw6, libtinfo6 as linked
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libstdc++6, libgcc-s1, libncursesw6, libtinfo6")
endif()
include(CPack)
