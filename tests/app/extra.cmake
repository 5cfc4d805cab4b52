# Reading recordings back.
target_link_libraries(${target} PRIVATE quib_test_support)
