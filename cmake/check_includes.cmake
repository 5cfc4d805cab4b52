# Judges every include of one translation unit against the layers
# (layer_rules.cmake), from the list the compiler printed while compiling it (-H:
# one line a file, as many dots as it is deep). Run by compile_reading_includes.sh:
#   cmake -DSOURCE_DIR=<repository> -DBUILD_DIR=<build folder> -DSOURCE=<.cpp> -DTREE=<list> -P check_includes.cmake
# Fails with one line a fault: the file, what it includes and the rule.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/layer_rules.cmake)

# The path in the repository of a file the compiler read, or "" when the file is
# the system's or the build's.
function(repository_path path out)
  cmake_path(ABSOLUTE_PATH path NORMALIZE)
  cmake_path(IS_PREFIX SOURCE_DIR "${path}" NORMALIZE in_sources)
  cmake_path(IS_PREFIX BUILD_DIR "${path}" NORMALIZE in_build)
  set(relative "")
  if(in_sources AND NOT in_build)
    cmake_path(RELATIVE_PATH path BASE_DIRECTORY "${SOURCE_DIR}" OUTPUT_VARIABLE relative)
  endif()
  set(${out} "${relative}" PARENT_SCOPE)
endfunction()

repository_path("${SOURCE}" unit)
if(unit STREQUAL "" OR unit MATCHES "^(tests|bench|fuzz|tools)/")
  return()
endif()

file(STRINGS "${TREE}" lines REGEX "^\\.+ ")
set(includer_0 "${unit}")
set(faults "")
set(seen "")
foreach(line IN LISTS lines)
  string(REGEX MATCH "^(\\.+) (.*)$" _ "${line}")
  string(LENGTH "${CMAKE_MATCH_1}" depth)
  repository_path("${CMAKE_MATCH_2}" included)
  set(includer_${depth} "${included}")
  math(EXPR up "${depth} - 1")
  set(file "${includer_${up}}")
  if(file STREQUAL "" OR included STREQUAL "" OR "${file}>${included}" IN_LIST seen)
    continue()
  endif()
  list(APPEND seen "${file}>${included}")
  quib_include_rule("${file}" "${included}" allowed rule)
  if(NOT allowed)
    string(APPEND faults "quib: ${file} includes ${included}, but ${rule}\n")
  endif()
endforeach()
if(faults)
  message("${faults}")
  message(FATAL_ERROR "quib: ${unit}: includes that reach out of their layer (listed above)")
endif()
