# The run's filling of the tracker view's state, which lives with the command line.
target_sources(bench_window_frame PRIVATE ${CMAKE_SOURCE_DIR}/app/tracker_feed.cpp)
target_include_directories(bench_window_frame PRIVATE ${CMAKE_SOURCE_DIR})
