# The Windows builds: each program under its DOS name (the names the programs start one another
# by, so no copies are needed: the coders are Windows programs named UUENCODE.COM and
# UUDECODE.COM; the others are their Linux names in capitals), and `windows-zip`, the zip for
# sysops: the programs, the help texts, README.TXT and LICENSE.TXT, in
# build-<arch>/dustwhistler-<version>-<arch>.zip.
set(dwx_dos_names dwxdoor DWXDOOR chargen CHARGEN barter BARTER dwxedit DWXEDIT dwxsetup DWXSETUP
    dwxpack DWXPACK dwxunpk DWXUNPK argrant ARGRANT arrevoke ARREVOKE dwx-uuencode UUENCODE
    dwx-uudecode UUDECODE dwxroster DWXROSTER dwxbackup DWXBACKUP dwxcheck DWXCHECK)
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(dwx_windows_arch win64)
else()
  set(dwx_windows_arch win32)
endif()
set(dwx_zip_dir ${CMAKE_BINARY_DIR}/zip/dustwhistler)
set(dwx_zip ${CMAKE_BINARY_DIR}/dustwhistler-${PROJECT_VERSION}-${dwx_windows_arch}.zip)
set(dwx_zip_programs)
set(dwx_zip_steps)
while(dwx_dos_names)
  list(POP_FRONT dwx_dos_names target dos)
  if(NOT TARGET ${target})
    continue()
  endif()
  set_target_properties(${target} PROPERTIES OUTPUT_NAME ${dos} SUFFIX ".EXE")
  if(dos MATCHES "^UU")
    set_target_properties(${target} PROPERTIES SUFFIX ".COM")
  endif()
  list(APPEND dwx_zip_programs ${target})
  list(APPEND dwx_zip_steps COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:${target}> ${dwx_zip_dir}/)
endwhile()
# The help texts sit in the game directory, where the door looks for them.
file(GLOB dwx_help_texts CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/help/*.txt)
foreach(text ${dwx_help_texts})
  get_filename_component(name ${text} NAME)
  string(TOUPPER ${name} upper)
  list(APPEND dwx_zip_steps COMMAND ${CMAKE_COMMAND} -E copy ${text} ${dwx_zip_dir}/${upper})
endforeach()
add_custom_command(OUTPUT ${dwx_zip}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${CMAKE_BINARY_DIR}/zip
  COMMAND ${CMAKE_COMMAND} -E make_directory ${dwx_zip_dir}
  ${dwx_zip_steps}
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/packaging/windows/README.TXT ${dwx_zip_dir}/
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/LICENSE ${dwx_zip_dir}/LICENSE.TXT
  COMMAND ${CMAKE_COMMAND} -E rm -f ${dwx_zip}
  COMMAND ${CMAKE_COMMAND} -E chdir ${CMAKE_BINARY_DIR}/zip
          ${CMAKE_COMMAND} -E tar cf ${dwx_zip} --format=zip dustwhistler
  DEPENDS ${dwx_zip_programs} ${dwx_help_texts} ${CMAKE_SOURCE_DIR}/packaging/windows/README.TXT
          ${CMAKE_SOURCE_DIR}/LICENSE
  VERBATIM)
add_custom_target(windows-zip DEPENDS ${dwx_zip})
