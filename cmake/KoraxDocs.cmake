# The documents installed beside the programs, compressed as Debian has them.

# korax_compressed(<file> <variable>): a build rule that compresses <file> (relative to the
# current source folder) with gzip -9n into the current build folder, which has no name or time
# stamp in it, so every build gives the same bytes; the compressed file's path in <variable>.
function(korax_compressed file variable)
  cmake_path(GET file FILENAME name)
  set(compressed ${CMAKE_CURRENT_BINARY_DIR}/${name}.gz)
  add_custom_command(OUTPUT ${compressed}
    COMMAND sh -c "gzip -9nc \"$1\" > \"$2\"" sh ${CMAKE_CURRENT_SOURCE_DIR}/${file} ${compressed}
    DEPENDS ${file} VERBATIM)
  cmake_path(RELATIVE_PATH compressed BASE_DIRECTORY ${CMAKE_BINARY_DIR} OUTPUT_VARIABLE target)
  string(MAKE_C_IDENTIFIER ${target} target)
  add_custom_target(${target} ALL DEPENDS ${compressed})
  set(${variable} ${compressed} PARENT_SCOPE)
endfunction()

# korax_manual(<page> COMPONENT <component> [NAMES <name.section>...]): installs the manual page
# compressed, and under each of the other names as a link to it, so that `man NAME` opens it.
function(korax_manual page)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "COMPONENT" "NAMES")
  cmake_path(GET page FILENAME file)
  cmake_path(GET page EXTENSION LAST_ONLY section)
  string(SUBSTRING ${section} 1 -1 section)
  korax_compressed(${page} compressed)
  install(FILES ${compressed} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section}
    COMPONENT ${arg_COMPONENT})
  foreach(name IN LISTS arg_NAMES)
    cmake_path(GET name EXTENSION LAST_ONLY namesection)
    string(SUBSTRING ${namesection} 1 -1 namesection)
    set(folder "\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_MANDIR}/man${namesection}")
    install(CODE "file(MAKE_DIRECTORY \"${folder}\")
      file(CREATE_LINK ../man${section}/${file}.gz \"${folder}/${name}.gz\" SYMBOLIC)"
      COMPONENT ${arg_COMPONENT})
  endforeach()
endfunction()
