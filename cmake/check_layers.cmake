# Fails when an include reaches up a layer. Run by the build before the logic is
# compiled: cmake -DSOURCE_DIR=<repository> -P check_layers.cmake
#
# The logic's layers, from the bottom (a file may include its own layer and those
# below; fx2d and render3d are one layer):
#   0 core/, sharing/, assets/, and of the emulated PC only platform/platform.h
#   1 fx2d/, render3d/
#   2 music/
#   3 program/shutdown, program/frame_clock, program/show_events
#   4 scenes/
#   5 program/startup
# The emulated PC (pc/) includes only itself and the calls it answers
# (platform/platform.h); platform/ only itself and pc/; the
# hosts (hosts/) only themselves and pc/; sharing/ includes only itself. The command line (app/) sees the logic only
# through its entry and what a run shows its watchers (program/startup.h,
# program/show_events.h) and the thread count (sharing/work_share.h); so does the
# browser build's page program (web/).

function(layer_of path out)
  if(path MATCHES "^(core|sharing|assets)/" OR path STREQUAL "platform/platform.h")
    set(rank 0)
  elseif(path MATCHES "^(fx2d|render3d)/")
    set(rank 1)
  elseif(path MATCHES "^music/")
    set(rank 2)
  elseif(path MATCHES "^program/(shutdown|frame_clock|show_events)\\.")
    set(rank 3)
  elseif(path MATCHES "^scenes/")
    set(rank 4)
  elseif(path MATCHES "^program/")
    set(rank 5)
  else()
    set(rank "")
  endif()
  set(${out} "${rank}" PARENT_SCOPE)
endfunction()

set(faults "")
file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR}
  ${SOURCE_DIR}/core/* ${SOURCE_DIR}/fx2d/* ${SOURCE_DIR}/render3d/* ${SOURCE_DIR}/music/*
  ${SOURCE_DIR}/program/* ${SOURCE_DIR}/scenes/* ${SOURCE_DIR}/sharing/* ${SOURCE_DIR}/platform/*
  ${SOURCE_DIR}/pc/* ${SOURCE_DIR}/hosts/*
  ${SOURCE_DIR}/app/* ${SOURCE_DIR}/web/*)
foreach(file ${files})
  if(NOT file MATCHES "\\.(h|cpp|inc)$")
    continue()
  endif()
  layer_of(${file} own)
  file(STRINGS ${SOURCE_DIR}/${file} includes REGEX "^#include \"")
  foreach(line ${includes})
    string(REGEX REPLACE "^#include \"([^\"]+)\".*" "\\1" included "${line}")
    layer_of(${included} theirs)
    if(file MATCHES "^(app|web)/")
      set(allowed TRUE)
      if(NOT theirs STREQUAL "" AND NOT included MATCHES
         "^(assets/|program/startup\\.h|program/show_events\\.h|program/show_state\\.h|sharing/work_share\\.h)")
        set(allowed FALSE)
      endif()
    elseif(file MATCHES "^pc/")
      set(allowed FALSE)
      if(included MATCHES "^pc/" OR included STREQUAL "platform/platform.h")
        set(allowed TRUE)
      endif()
    elseif(file MATCHES "^platform/")
      set(allowed FALSE)
      if(included MATCHES "^(pc|platform)/")
        set(allowed TRUE)
      endif()
    elseif(file MATCHES "^hosts/")
      set(allowed FALSE)
      if(included MATCHES "^(pc|hosts)/")
        set(allowed TRUE)
      endif()
    elseif(file MATCHES "^sharing/")
      set(allowed FALSE)
      if(included MATCHES "^sharing/")
        set(allowed TRUE)
      endif()
    elseif(theirs STREQUAL "")
      set(allowed FALSE)  # the logic sees nothing of the emulated PC but platform.h
    elseif(theirs GREATER own)
      set(allowed FALSE)
    else()
      set(allowed TRUE)
    endif()
    if(NOT allowed)
      string(APPEND faults "  ${file} includes ${included}\n")
    endif()
  endforeach()
endforeach()
if(faults)
  message(FATAL_ERROR "includes that reach out of their layer:\n${faults}")
endif()
