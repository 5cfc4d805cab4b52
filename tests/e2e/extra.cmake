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
