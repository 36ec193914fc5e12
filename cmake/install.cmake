# Installing: the commands in games/, the programs only the door and the tools start in
# lib/dustwhistler/, the help texts in share/dustwhistler/help/, the manual pages compressed in
# share/man/, the copyright, the changelog and the README (the sysop's guide) in
# share/doc/dustwhistler/. CPack turns the same into the Debian package `dustwhistler`. localbbs
# finds the private programs at ../lib/dustwhistler from its own place, so both directories move
# together.
include(GNUInstallDirs)

set(DWX_GAMES_DIR games)
set(DWX_PRIVATE_DIR lib/dustwhistler)
set(dwx_commands dwxdoor localbbs dwxedit dwxsetup dwxpack dwxunpk dwxroster dwxbackup dwxcheck)
set(dwx_private_programs chargen barter argrant arrevoke dwx-uuencode dwx-uudecode)
set(dwx_present_programs)
foreach(program ${dwx_commands} ${dwx_private_programs})
  if(TARGET ${program})
    if(program IN_LIST dwx_commands)
      install(TARGETS ${program} RUNTIME DESTINATION ${DWX_GAMES_DIR})
    else()
      install(TARGETS ${program} RUNTIME DESTINATION ${DWX_PRIVATE_DIR})
    endif()
    list(APPEND dwx_present_programs ${program})
  endif()
endforeach()

# Manual pages and the changelog are installed gzipped (-n: no name or time inside, so the same
# sources give the same package).
find_program(DWX_GZIP gzip REQUIRED)
set(dwx_compressed)
function(dwx_gzipped source dir)
  get_filename_component(name ${source} NAME)
  set(out ${CMAKE_BINARY_DIR}/${dir}/${name}.gz)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/${dir}
    COMMAND ${CMAKE_COMMAND} -E copy ${source} ${CMAKE_BINARY_DIR}/${dir}/${name}
    COMMAND ${DWX_GZIP} -9nf ${CMAKE_BINARY_DIR}/${dir}/${name}
    DEPENDS ${source} VERBATIM)
  set(dwx_compressed ${dwx_compressed} ${out} PARENT_SCOPE)
endfunction()

install(DIRECTORY ${CMAKE_SOURCE_DIR}/data/help/ DESTINATION ${CMAKE_INSTALL_DATADIR}/dustwhistler/help)
foreach(section 6 8)
  file(GLOB pages CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/man/*.${section})
  foreach(page ${pages})
    dwx_gzipped(${page} man/man${section})
    get_filename_component(name ${page} NAME)
    install(FILES ${CMAKE_BINARY_DIR}/man/man${section}/${name}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
  endforeach()
endforeach()
# A league of BBSes over binkd: its configuration template, settings example and jobs.
install(FILES ${CMAKE_SOURCE_DIR}/league/binkd.conf.in ${CMAKE_SOURCE_DIR}/league/league.conf.example
  ${CMAKE_SOURCE_DIR}/league/dwx-league-common
  DESTINATION ${CMAKE_INSTALL_DATADIR}/dustwhistler/league)
install(PROGRAMS ${CMAKE_SOURCE_DIR}/league/dwx-league-config ${CMAKE_SOURCE_DIR}/league/dwx-league-send
  ${CMAKE_SOURCE_DIR}/league/dwx-league-receive ${CMAKE_SOURCE_DIR}/league/dwx-league-binkd
  ${CMAKE_SOURCE_DIR}/league/dwx-league-status DESTINATION ${CMAKE_INSTALL_DATADIR}/dustwhistler/league)
dwx_gzipped(${CMAKE_SOURCE_DIR}/packaging/changelog doc)
dwx_gzipped(${CMAKE_SOURCE_DIR}/README.md doc)
install(FILES ${CMAKE_BINARY_DIR}/doc/changelog.gz ${CMAKE_BINARY_DIR}/doc/README.md.gz
  ${CMAKE_SOURCE_DIR}/packaging/copyright
  DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/dustwhistler)
add_custom_target(compressed-docs ALL DEPENDS ${dwx_compressed})

# Installing and packaging need only the programs and documents, not the tests: `programs` builds
# them, and the install step does not build everything first.
add_custom_target(programs DEPENDS ${dwx_present_programs} compressed-docs)
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME dustwhistler)
set(CPACK_PACKAGE_VENDOR "Dustwhistler")
set(CPACK_PACKAGE_CONTACT "Dustwhistler maintainers <maintainers@dustwhistler.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Wild West role-playing door game for a BBS")
# The long description, one line each of at most 80 characters.
set(CPACK_PACKAGE_DESCRIPTION "Callers create and keep a frontier character, read the game's help
texts and visit the trading post. The package holds the door, the character
creator, the sysop's editor and setup program, the network pack and unpack
tools, and stand-ins for the BBS programs they start.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS binkd)  # the mailer of a league (share/dustwhistler/league)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
find_program(DWX_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(DWX_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)  # libc6, libstdc++6, libncursesw6, libtinfo6 as linked
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libstdc++6, libgcc-s1, libncursesw6, libtinfo6")
endif()
include(CPack)
