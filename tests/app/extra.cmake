# Reading recordings back.
target_link_libraries(${target} PRIVATE quib_test_support)
# The table of options, read as the program reads it; the runs and seeks the window
# and the page share; the tracker view's state as the run fills it.
target_sources(${target} PRIVATE ${CMAKE_SOURCE_DIR}/app/options.cpp ${CMAKE_SOURCE_DIR}/app/start_point.cpp
                                 ${CMAKE_SOURCE_DIR}/app/show_watch.cpp ${CMAKE_SOURCE_DIR}/app/run_set_up.cpp
                                 ${CMAKE_SOURCE_DIR}/app/seek_plan.cpp ${CMAKE_SOURCE_DIR}/app/snapshot_memory.cpp
                                 ${CMAKE_SOURCE_DIR}/app/snapshot_taker.cpp ${CMAKE_SOURCE_DIR}/app/tracker_feed.cpp)
