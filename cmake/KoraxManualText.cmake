# cmake -DMAN=<man> -DPAGE=<page.7> -DTEXT=<out> -P KoraxManualText.cmake: the manual page as plain
# text of 80 columns, without the overstrikes of bold and underline, with DOS line ends. The
# formatter's notes on its layout (a table wider than the line) are no fault of the text.
execute_process(COMMAND ${CMAKE_COMMAND} -E env MANWIDTH=80 MAN_KEEP_FORMATTING= ${MAN} -l ${PAGE}
  OUTPUT_VARIABLE text ERROR_VARIABLE notes COMMAND_ERROR_IS_FATAL ANY)
string(ASCII 8 backspace)
string(REGEX REPLACE ".${backspace}" "" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${TEXT} "${text}")
