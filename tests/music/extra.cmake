# The peer check plays the same modules with libopenmpt.
pkg_check_modules(OPENMPT REQUIRED IMPORTED_TARGET libopenmpt)
target_link_libraries(test_music PRIVATE PkgConfig::OPENMPT)
