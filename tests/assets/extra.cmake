# The regeneration check runs the composer on the score in the source tree.
if(TARGET quib-composer)
  add_dependencies(${target} quib-composer)
  target_compile_definitions(${target} PRIVATE QUIB_COMPOSER_EXE="$<TARGET_FILE:quib-composer>")
endif()
