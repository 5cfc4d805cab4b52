# The layer checks run on the small tree beside this file: each bad include and
# each bad call in it must stop the build with its own line, and the good ones pass.
#   cmake -DCXX=<compiler> -DAR=<ar> -DNM=<nm> -DWORK=<folder> -P run.cmake
cmake_minimum_required(VERSION 3.25)
set(tree ${CMAKE_CURRENT_LIST_DIR}/tree)
set(cmake_dir ${CMAKE_CURRENT_LIST_DIR}/../../cmake)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(failures "")

# source | how the include check's line begins, or "" when the source passes
set(include_cases
  "core/angle_brackets.cpp|quib: core/angle_brackets.cpp includes scenes/scene.h, but the base layer"
  "core/indented.cpp|quib: core/indented.cpp includes scenes/scene.h, but the base layer"
  "core/by_macro.cpp|quib: core/by_macro.cpp includes scenes/scene.h, but the base layer"
  "core/through_assets.cpp|quib: assets/reaches_up.h includes scenes/scene.h, but the base layer"
  "pc/into_logic.cpp|quib: pc/into_logic.cpp includes core/table.h, but pc/ may include only pc/"
  "app/past_the_entry.cpp|quib: app/past_the_entry.cpp includes core/table.h, but app/ and web/ see the logic only"
  "app/through_the_entry.cpp|"
  "scenes/scene.cpp|"
  "core/table.cpp|"
  "core/calls_up.cpp|"
  "hosts/calls_logic.cpp|")
foreach(case IN LISTS include_cases)
  string(REPLACE "|" ";" case "${case}")
  list(GET case 0 source)
  list(GET case 1 expected)
  string(MAKE_C_IDENTIFIER ${source} object)
  execute_process(COMMAND sh ${cmake_dir}/compile_reading_includes.sh ${CMAKE_COMMAND} ${tree} ${WORK} -H none --
      ${CXX} -std=c++20 -I${tree} -o ${WORK}/${object}.o -c ${tree}/${source}
    RESULT_VARIABLE status ERROR_VARIABLE messages OUTPUT_QUIET)
  string(FIND "${messages}" "${expected}" at)
  if(expected STREQUAL "" AND NOT status EQUAL 0)
    string(APPEND failures "${source} should pass the include check:\n${messages}\n")
  elseif(NOT expected STREQUAL "" AND (status EQUAL 0 OR at EQUAL -1))
    string(APPEND failures "${source} should fail with \"${expected}\", got:\n${messages}\n")
  endif()
endforeach()

# The libraries of the tree's passing sources, and what each may use.
foreach(library base:core_table_cpp,core_calls_up_cpp scenes:scenes_scene_cpp hosts:hosts_calls_logic_cpp)
  string(REPLACE ":" ";" library "${library}")
  list(GET library 0 name)
  list(GET library 1 objects)
  string(REPLACE "," ".o;${WORK}/" objects "${WORK}/${objects}.o")
  execute_process(COMMAND ${AR} qc ${WORK}/lib${name}.a ${objects} COMMAND_ERROR_IS_FATAL ANY)
endforeach()
file(WRITE ${WORK}/link_rules.cmake "set(quib_link_libraries base scenes hosts)
set(base_archive ${WORK}/libbase.a)\nset(base_may_use)\nset(base_rule \"base may use nothing\")
set(scenes_archive ${WORK}/libscenes.a)\nset(scenes_may_use base)\nset(scenes_rule \"scenes may use only base\")
set(hosts_archive ${WORK}/libhosts.a)\nset(hosts_may_use)\nset(hosts_rule \"hosts may use nothing\")\n")
execute_process(COMMAND ${CMAKE_COMMAND} -DNM=${NM} -DRULES=${WORK}/link_rules.cmake
    -P ${cmake_dir}/check_links.cmake
  RESULT_VARIABLE status ERROR_VARIABLE messages)
string(REGEX MATCHALL "quib: [a-z]+ uses [^\n]*" faults "${messages}")
set(expected_faults "quib: base uses _Z9run_scenev, defined in scenes, but base may use nothing"
  "quib: hosts uses _Z11table_entryi, defined in base, but hosts may use nothing")
if(status EQUAL 0 OR NOT faults STREQUAL expected_faults)
  string(APPEND failures "the link check should find exactly:\n  ${expected_faults}\ngot:\n${messages}\n")
endif()

if(failures)
  message(FATAL_ERROR "${failures}")
endif()
