# What a file of each folder may include, by the paths of the two files relative to
# the repository. Read by check_includes.cmake for every include the compiler reads.
#
# The logic's layers, from the bottom (a file may include its own layer and those
# below; fx2d and render3d are one layer):
#   0 base       core/, assets/, and of the emulated PC only platform/platform.h
#   1 renderers  fx2d/, render3d/
#   2 player     music/
#   3 exit       program/shutdown, program/frame_clock, program/show_events
#   4 scenes     scenes/
#   5 program    program/startup and the rest of program/
# The emulated PC (pc/) includes only itself and the calls it answers
# (platform/platform.h); platform/ only itself and pc/; the hosts (hosts/) only
# themselves and pc/. The command line (app/) and the browser build's page program
# (web/) see the logic only through its entry and what a run shows its watchers
# (program/startup.h, program/show_events.h, program/show_state.h) and the embedded
# data (assets/), and besides include each other, the emulated PC, the hosts and
# platform/ but for platform.h. Tests, benchmarks, the fuzzers and the tools may include anything.

set(quib_layer_names base renderers player exit scenes program)

function(quib_layer_rank path out)
  if(path MATCHES "^(core|assets)/" OR path STREQUAL "platform/platform.h")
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

# Sets <allowed> to TRUE or FALSE and <rule> to the rule that decided, in words.
function(quib_include_rule file included allowed rule)
  quib_layer_rank("${file}" own)
  quib_layer_rank("${included}" theirs)
  if(file MATCHES "^(tests|bench|fuzz|tools)/")
    set(ok TRUE)
    set(why "tests, benchmarks, fuzzers and tools may include anything")
  elseif(file MATCHES "^pc/")
    string(REGEX MATCH "^pc/|^platform/platform\\.h$" ok "${included}")
    set(why "pc/ may include only pc/ and platform/platform.h")
  elseif(file MATCHES "^platform/")
    string(REGEX MATCH "^(platform|pc)/" ok "${included}")
    set(why "platform/ may include only platform/ and pc/")
  elseif(file MATCHES "^hosts/")
    string(REGEX MATCH "^(hosts|pc)/" ok "${included}")
    set(why "hosts/ may include only hosts/ and pc/")
  elseif(file MATCHES "^(app|web)/")
    string(REGEX MATCH
      "^(app|web|pc|hosts|assets)/|^program/(startup|show_events|show_state)\\.h$|^platform/"
      ok "${included}")
    if(included STREQUAL "platform/platform.h")
      set(ok "")
    endif()
    set(why "app/ and web/ see the logic only through program/startup.h, program/show_events.h, \
program/show_state.h and assets/")
  elseif(NOT own STREQUAL "")
    set(ok FALSE)
    if(NOT theirs STREQUAL "" AND NOT theirs GREATER own)
      set(ok TRUE)
    endif()
    list(GET quib_layer_names ${own} name)
    if(own EQUAL 0)
      set(why "the base layer may include only itself (core/, assets/, platform/platform.h)")
    else()
      list(SUBLIST quib_layer_names 0 ${own} below)
      list(REVERSE below)
      list(JOIN below ", " below)
      set(why "the ${name} layer may include only itself and the layers below it (${below})")
    endif()
  else()
    set(ok "")
    set(why "its folder has no rule in cmake/layer_rules.cmake")
  endif()
  if(ok)
    set(${allowed} TRUE PARENT_SCOPE)
  else()
    set(${allowed} FALSE PARENT_SCOPE)
  endif()
  set(${rule} "${why}" PARENT_SCOPE)
endfunction()
