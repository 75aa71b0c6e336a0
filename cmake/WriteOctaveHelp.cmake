# cmake -DSOURCE=<name>.m -DOUTPUT=<name>_help.h [-DTESTS=<name>.cc-tst]
#       -P WriteOctaveHelp.cmake
#
# Writes the help text of a toolbox m-file (its first block of comment
# lines, without the leading %) as the string kHelpText, the help
# of the .oct entry point of that name: Octave shows a compiled function's
# own help and never looks for an m-file of the same name.
#
# With TESTS, also writes the m-file's built-in tests (its %! lines) there.
# The Octave package ships them so instead of the m-file of help: test NAME
# finds NAME.cc-tst beside the .oct, whereas an m-file NAME.m would shadow
# the .oct wherever it is the current folder, as under pkg test.
file(STRINGS ${SOURCE} lines)
set(text "")
set(tests "")
set(started FALSE)
set(ended FALSE)
foreach(line IN LISTS lines)
  if(line MATCHES "^%!")
    string(APPEND tests "${line}\n")
  elseif(ended)
  elseif(line MATCHES "^%(.*)$")
    string(APPEND text "${CMAKE_MATCH_1}\n")
    set(started TRUE)
  elseif(started)
    set(ended TRUE)
  endif()
endforeach()
if(text STREQUAL "")
  message(FATAL_ERROR "${SOURCE} has no help text")
endif()
if(text MATCHES "\\)help\"")
  message(FATAL_ERROR "${SOURCE}: the help text ends the raw string")
endif()
get_filename_component(name ${SOURCE} NAME_WE)

# Writes the text in the variable VARIABLE to FILE, but only when it
# differs, so that what depends on FILE is not rebuilt for nothing. The text
# goes by name: a semicolon in it would split it as an argument.
function(write_if_different file variable)
  file(WRITE ${file}.new "${${variable}}")
  file(COPY_FILE ${file}.new ${file} ONLY_IF_DIFFERENT)
  file(REMOVE ${file}.new)
endfunction()

set(header "// Generated from ${name}.m by cmake/WriteOctaveHelp.cmake.
static const char kHelpText[] = R\"help(${text})help\";
")
write_if_different(${OUTPUT} header)
if(DEFINED TESTS)
  if(tests STREQUAL "")
    message(FATAL_ERROR "${SOURCE} has no built-in tests")
  endif()
  set(tests "## Generated from ${name}.m by cmake/WriteOctaveHelp.cmake: the
## built-in tests of the compiled function ${name}.

${tests}")
  write_if_different(${TESTS} tests)
endif()
