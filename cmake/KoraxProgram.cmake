# korax_program(<target> NAMES <name>...): the program's other names, as symbolic links beside it
# in bin/ of the build tree and in the install, so that each name a user types starts it. A name
# that differs from the program's only in letter case is made only where it is a file of its own
# (see KoraxName.cmake); Windows looks programs up without regard to letter case and needs none.
function(korax_program target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "NAMES")
  if(KORAX_STATIC)
    if(WIN32)
      target_link_options(${target} PRIVATE -static)
    else()
      # -static-pie rather than -static: a plain static program sorts every unwind table entry
      # at its first exception, which costs more than the whole dynamic start it saves.
      target_link_options(${target} PRIVATE -static-pie)
    endif()
  endif()
  install(TARGETS ${target} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  if(WIN32)
    return()
  endif()
  set(makename ${PROJECT_SOURCE_DIR}/cmake/KoraxName.cmake)
  foreach(name IN LISTS arg_NAMES)
    add_custom_command(TARGET ${target} POST_BUILD
      COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE_NAME:${target}>
              -DLINK=$<TARGET_FILE_DIR:${target}>/${name} -P ${makename}
      VERBATIM)
    install(CODE "execute_process(COMMAND \${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE_NAME:${target}>
      \"-DLINK=\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/${name}\"
      -P ${makename} COMMAND_ERROR_IS_FATAL ANY)")
  endforeach()
endfunction()

# korax_step(<program> <body library> SOURCES <body sources>... NAMES <name>...): a step program
# whose body is a library of its own, so that the tests can link it with a fault-injecting host.
function(korax_step program body)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "SOURCES;NAMES")
  add_library(${body} STATIC ${arg_SOURCES})
  target_include_directories(${body} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${body} PUBLIC toolkit)
  add_executable(${program} main.cpp)
  target_link_libraries(${program} PRIVATE ${body})
  korax_program(${program} NAMES ${arg_NAMES})
endfunction()
