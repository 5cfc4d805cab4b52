# The date that stands for "when this was made" in everything the package holds
# (the manual page's date, the files' times in the .deb), so that two builds of
# the same source are the same bytes: SOURCE_DATE_EPOCH when the builder sets it
# (reproducible-builds.org's convention), else the date of the source's commit,
# else, outside git, the date of the newest entry of the package's changelog, as
# Debian's own tools take it.
#   quib_source_date_epoch(<out variable> <source dir>)
# And the changelog's newest date alone, formatted by date(1), for the release
# that AppStream names:
#   quib_changelog_date(<out variable> <source dir> <format, e.g. +%F>)

function(quib_changelog_date out source_dir format)
  # The trailer line of the newest entry: " -- Name <address>  Fri, 25 Dec 2026 10:00:00 +0000".
  file(STRINGS ${source_dir}/packaging/changelog trailer REGEX "^ -- " LIMIT_COUNT 1)
  string(REGEX REPLACE "^ -- .*>  " "" date "${trailer}")
  execute_process(COMMAND date -u -d "${date}" ${format}
    OUTPUT_VARIABLE formatted OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed ERROR_QUIET)
  if(failed OR formatted STREQUAL "")
    message(FATAL_ERROR "quib: the date of packaging/changelog's newest entry ('${date}') does not read")
  endif()
  set(${out} "${formatted}" PARENT_SCOPE)
endfunction()

function(quib_source_date_epoch out source_dir)
  if("$ENV{SOURCE_DATE_EPOCH}" MATCHES "^[0-9]+$")
    set(${out} "$ENV{SOURCE_DATE_EPOCH}" PARENT_SCOPE)
    return()
  endif()
  find_package(Git QUIET)
  if(GIT_FOUND)
    execute_process(COMMAND ${GIT_EXECUTABLE} -C ${source_dir} log -1 --format=%ct
      OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed ERROR_QUIET)
    if(NOT failed AND epoch MATCHES "^[0-9]+$")
      set(${out} "${epoch}" PARENT_SCOPE)
      return()
    endif()
  endif()
  quib_changelog_date(epoch ${source_dir} +%s)
  set(${out} "${epoch}" PARENT_SCOPE)
endfunction()
