# The program that writes tests/expected/ (see its README): the same runs the
# tests compare with them.
add_executable(write_expected_outputs ${dir}/write_expected/main.cpp ${dir}/whole_show_run.cpp
                                      ${dir}/expected_outputs.cpp ${dir}/headless_outputs.cpp)
target_link_libraries(write_expected_outputs PRIVATE quib_logic quib_platform quib_hosts quib_assets)
target_compile_definitions(write_expected_outputs PRIVATE
  QUIB_EXE="$<TARGET_FILE:quib>"
  QUIB_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
add_dependencies(write_expected_outputs quib)
quib_strict(write_expected_outputs)

# The manual page that packaging/ makes from --help, when help2man is there.
if(TARGET quib_man_page)
  add_dependencies(${target} quib_man_page)
  target_compile_definitions(${target} PRIVATE QUIB_MAN_PAGE="${CMAKE_BINARY_DIR}/packaging/quib.6")
endif()

# The bash completion that packaging/ makes from --help.
add_dependencies(${target} quib_completion)
target_compile_definitions(${target} PRIVATE QUIB_COMPLETION="${CMAKE_BINARY_DIR}/packaging/quib.bash-completion")
