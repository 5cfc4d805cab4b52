# Reading recordings back.
target_link_libraries(${target} PRIVATE quib_test_support)
# The table of options, read as the program reads it.
target_sources(${target} PRIVATE ${CMAKE_SOURCE_DIR}/app/options.cpp ${CMAKE_SOURCE_DIR}/app/start_point.cpp
                                 ${CMAKE_SOURCE_DIR}/app/show_watch.cpp)
