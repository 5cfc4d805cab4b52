# Reading recordings back.
target_link_libraries(${target} PRIVATE quib_test_support)
# The table of options, read as the program reads it.
target_sources(${target} PRIVATE ${CMAKE_SOURCE_DIR}/app/options.cpp ${CMAKE_SOURCE_DIR}/app/start_point.cpp
                                 ${CMAKE_SOURCE_DIR}/app/show_watch.cpp)
# The tracker view's state as the run fills it, drawn in the tests.
target_sources(${target} PRIVATE ${CMAKE_SOURCE_DIR}/app/tracker_feed.cpp)
