# The two checks that keep the layers apart (see layer_rules.cmake for the layers).
#   includes  every source is compiled through compile_reading_includes.sh, which
#             fails the compile when the compiler read an include that reaches out
#             of its layer
#   links     once the libraries are made, check_links.cmake fails the build when
#             one uses a symbol of a library it may not use; every program's link
#             waits for it

# Call before the targets are made: they take the launcher when they are created.
# The rules' digest is in the launcher's command, so that a change of the rules
# compiles, and so checks, every source again.
function(quib_check_includes)
  set(check_files ${CMAKE_SOURCE_DIR}/cmake/layer_rules.cmake ${CMAKE_SOURCE_DIR}/cmake/check_includes.cmake
    ${CMAKE_SOURCE_DIR}/cmake/compile_reading_includes.sh)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${check_files})
  set(digests "")
  foreach(file IN LISTS check_files)
    file(SHA1 ${file} digest)
    string(APPEND digests ${digest})
  endforeach()
  string(SHA1 rules_digest "${digests}")
  foreach(language C CXX)
    set(list_flags -H)
    if(CMAKE_${language}_COMPILER_ID MATCHES "Clang")
      set(list_flags "-H -fshow-skipped-includes")
    endif()
    set(CMAKE_${language}_COMPILER_LAUNCHER sh ${CMAKE_SOURCE_DIR}/cmake/compile_reading_includes.sh ${CMAKE_COMMAND}
      ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR} ${list_flags} ${rules_digest} -- ${CMAKE_${language}_COMPILER_LAUNCHER}
      PARENT_SCOPE)
  endforeach()
endfunction()

# quib_link_rule(<library> [MAY_USE <library>...]): the project's libraries whose
# symbols <library> may use. A library with no rule is not checked.
function(quib_link_rule library)
  cmake_parse_arguments(rule "" "" "MAY_USE" ${ARGN})
  set_property(TARGET ${library} PROPERTY QUIB_MAY_USE ${rule_MAY_USE})
  set_property(GLOBAL APPEND PROPERTY QUIB_LINK_RULED ${library})
endfunction()

function(quib_targets_in directory out)
  get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirectories DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
  foreach(subdirectory IN LISTS subdirectories)
    quib_targets_in(${subdirectory} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# Call after every target is made.
function(quib_check_links)
  get_property(libraries GLOBAL PROPERTY QUIB_LINK_RULED)
  set(rules "set(quib_link_libraries ${libraries})\n")
  foreach(library IN LISTS libraries)
    get_property(may_use TARGET ${library} PROPERTY QUIB_MAY_USE)
    if(may_use)
      list(JOIN may_use ", " names)
      set(rule "${library} may use only ${names}")
    else()
      set(rule "${library} may use no other library of the project")
    endif()
    string(APPEND rules "set(${library}_archive \"$<TARGET_FILE:${library}>\")\n"
      "set(${library}_may_use ${may_use})\nset(${library}_rule \"${rule}\")\n")
  endforeach()
  find_program(QUIB_CXXFILT NAMES c++filt llvm-cxxfilt)
  mark_as_advanced(QUIB_CXXFILT)
  set(rules_file ${CMAKE_BINARY_DIR}/link_rules.cmake)
  file(GENERATE OUTPUT ${rules_file} CONTENT "${rules}")
  set(stamp ${CMAKE_BINARY_DIR}/links_checked)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DNM=${CMAKE_NM} -DCXXFILT=${QUIB_CXXFILT} -DRULES=${rules_file}
      -P ${CMAKE_SOURCE_DIR}/cmake/check_links.cmake
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS ${libraries} ${rules_file} ${CMAKE_SOURCE_DIR}/cmake/check_links.cmake
    COMMENT "Checking that every library uses only the layers it may")
  add_custom_target(quib_link_check ALL DEPENDS ${stamp})
  quib_targets_in(${CMAKE_SOURCE_DIR} targets)
  foreach(target IN LISTS targets)
    get_property(type TARGET ${target} PROPERTY TYPE)
    if(type STREQUAL "EXECUTABLE")
      # Made again when the check runs again, and after it when built alone.
      set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${stamp})
      add_dependencies(${target} quib_link_check)
    endif()
  endforeach()
endfunction()
