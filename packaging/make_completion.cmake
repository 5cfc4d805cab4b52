# Makes quib's bash completion from quib.bash-completion.in and the options that
# `quib --help` lists, so that it offers each of them and knows which take a
# value: a FILE, a DIR (a folder) or any other (a number or a word, where it
# offers nothing unless the template knows the choices).
#   cmake -DQUIB=<quib> -DIN=<quib.bash-completion.in> -DOUT=<quib> -P make_completion.cmake
execute_process(COMMAND ${QUIB} --help OUTPUT_VARIABLE help COMMAND_ERROR_IS_FATAL ANY)

# An option's line begins with two spaces and its name; its value's words follow,
# one space apart, up to the two spaces before its text.
string(REGEX MATCHALL "\n  --[a-z-]+( [^ \n]+)*" columns "${help}")
if(NOT columns)
  message(FATAL_ERROR "quib: no option in `quib --help` for the bash completion")
endif()
foreach(column ${columns})
  string(STRIP "${column}" column)
  string(REPLACE " " ";" words "${column}")
  list(GET words 0 name)
  list(APPEND QUIB_OPTIONS ${name})
  list(LENGTH words count)
  if(count GREATER 1)
    list(GET words 1 value)
    if(value STREQUAL "FILE")
      list(APPEND QUIB_FILE_OPTIONS ${name})
    elseif(value STREQUAL "DIR")
      list(APPEND QUIB_FOLDER_OPTIONS ${name})
    else()
      list(APPEND QUIB_VALUE_OPTIONS ${name})
    endif()
  endif()
endforeach()
foreach(list QUIB_OPTIONS QUIB_FILE_OPTIONS QUIB_FOLDER_OPTIONS QUIB_VALUE_OPTIONS)
  list(JOIN ${list} " " ${list})
endforeach()
configure_file(${IN} ${OUT} @ONLY)
