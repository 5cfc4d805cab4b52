# Fails when a library of the project uses a symbol that a library it may not use
# defines: a call through a bare declaration links as plainly as one through an
# include, and the include check cannot see it. Run by the build once the libraries
# are made:
#   cmake -DNM=<nm> [-DCXXFILT=<c++filt>] -DRULES=<file> -P check_links.cmake
# RULES sets quib_link_libraries (the libraries) and, for each, <name>_archive,
# <name>_may_use (the libraries whose symbols it may use) and <name>_rule (in words).
# Fails with one line a fault: the library, the symbol, where it is defined and the rule.
cmake_minimum_required(VERSION 3.25)
include(${RULES})

# Reads an archive's external symbols: <prefix>_defined and <prefix>_undefined.
function(read_symbols archive prefix)
  execute_process(COMMAND ${NM} -g -P ${archive} OUTPUT_VARIABLE listing RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "quib: ${NM} could not read ${archive}")
  endif()
  string(REGEX MATCHALL "[^\n]+ U" undefined "${listing}")
  string(REGEX MATCHALL "[^\n]+ [TDBRVWGSCiu] " defined "${listing}")
  list(TRANSFORM undefined REPLACE " U$" "")
  list(TRANSFORM defined REPLACE " [A-Za-z] $" "")
  set(${prefix}_defined "${defined}" PARENT_SCOPE)
  set(${prefix}_undefined "${undefined}" PARENT_SCOPE)
endfunction()

foreach(library IN LISTS quib_link_libraries)
  read_symbols(${${library}_archive} ${library})
  foreach(symbol IN LISTS ${library}_defined)
    set("defined_in_${library}_${symbol}" TRUE)
    set("defined_by_${symbol}" "${library}")
  endforeach()
endforeach()

# The symbol's name in C++, when there is a demangler.
function(readable symbol out)
  set(name "${symbol}")
  if(CXXFILT)
    execute_process(COMMAND ${CXXFILT} ${symbol} OUTPUT_VARIABLE name OUTPUT_STRIP_TRAILING_WHITESPACE)
  endif()
  set(${out} "${name}" PARENT_SCOPE)
endfunction()

set(faults "")
foreach(library IN LISTS quib_link_libraries)
  foreach(symbol IN LISTS ${library}_undefined)
    set(owner "${defined_by_${symbol}}")
    if(owner STREQUAL "" OR defined_in_${library}_${symbol})
      continue()
    endif()
    set(allowed FALSE)
    foreach(other IN LISTS ${library}_may_use)
      if(defined_in_${other}_${symbol})
        set(allowed TRUE)
        break()
      endif()
    endforeach()
    if(NOT allowed)
      readable(${symbol} symbol)
      list(APPEND faults "quib: ${library} uses ${symbol}, defined in ${owner}, but ${${library}_rule}")
    endif()
  endforeach()
endforeach()
if(faults)
  list(REMOVE_DUPLICATES faults)
  list(JOIN faults "\n" text)
  message("${text}\n")
  message(FATAL_ERROR "quib: libraries that use what their layer may not (listed above)")
endif()
