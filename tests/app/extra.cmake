# Reading recordings back.
target_link_libraries(${target} PRIVATE quib_test_support)
# The tracker view's state as the run fills it, drawn in the tests.
target_sources(${target} PRIVATE ${CMAKE_SOURCE_DIR}/app/tracker_feed.cpp)
