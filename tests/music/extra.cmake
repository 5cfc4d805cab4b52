# The peer check plays the same modules with libopenmpt.
pkg_check_modules(OPENMPT REQUIRED IMPORTED_TARGET libopenmpt)
target_link_libraries(test_music PRIVATE PkgConfig::OPENMPT)
# And with libxmp, the other common module player.
pkg_check_modules(XMP REQUIRED IMPORTED_TARGET libxmp)
target_link_libraries(test_music PRIVATE PkgConfig::XMP)
# What fuzzing the player found (fuzz/findings/*.mod), replayed.
target_link_libraries(test_music PRIVATE quib_music_case)
