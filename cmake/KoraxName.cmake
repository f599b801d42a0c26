# cmake -DPROGRAM=<file name> -DLINK=<path> -P KoraxName.cmake: makes LINK a symbolic link to the
# program PROGRAM beside it, the program's other name. Where LINK reaches a file that is no link
# (on a file system that does not tell letter case apart, KORAX2 is korax2 itself), the name is
# there already and nothing is made: a link there would replace the program with a link to itself.
if(EXISTS "${LINK}" AND NOT IS_SYMLINK "${LINK}")
  return()
endif()
file(CREATE_LINK "${PROGRAM}" "${LINK}" SYMBOLIC)
