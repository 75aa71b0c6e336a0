# cmake -DSOURCE=<name>.m -DOUTPUT=<name>_help.h -P WriteOctaveHelp.cmake
#
# Writes the help text of a toolbox m-file (its first block of comment
# lines, without the leading %) as the string kHelpText, the help
# of the .oct entry point of that name: Octave shows a compiled function's
# own help and never looks for an m-file of the same name.
file(STRINGS ${SOURCE} lines)
set(text "")
set(started FALSE)
foreach(line IN LISTS lines)
  if(line MATCHES "^%(.*)$")
    string(APPEND text "${CMAKE_MATCH_1}\n")
    set(started TRUE)
  elseif(started)
    break()
  endif()
endforeach()
if(text STREQUAL "")
  message(FATAL_ERROR "${SOURCE} has no help text")
endif()
if(text MATCHES "\\)help\"")
  message(FATAL_ERROR "${SOURCE}: the help text ends the raw string")
endif()
get_filename_component(name ${SOURCE} NAME_WE)
file(WRITE ${OUTPUT}.new
  "// Generated from ${name}.m by cmake/WriteOctaveHelp.cmake.\n"
  "static const char kHelpText[] = R\"help(${text})help\";\n")
file(COPY_FILE ${OUTPUT}.new ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.new)
