# The snapshot restore's fuzzing cases (fuzz/), replayed.
target_link_libraries(test_program PRIVATE quib_restore_case)
