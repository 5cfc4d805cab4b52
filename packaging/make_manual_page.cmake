# Makes the manual page, section 6, from what `quib --help` and `quib --version`
# say and the sections of quib.6.extra, then gzips it as Debian keeps manual pages.
#   cmake -DHELP2MAN=<help2man> -DQUIB=<quib> -DEXTRA=<quib.6.extra> -DOUT=<quib.6>
#         -DSOURCE_DIR=<repository> -P make_manual_page.cmake
#
# help2man takes the help text's option lines as the OPTIONS section only under an
# "Options:" heading, which quib's help has not: they would land in DESCRIPTION,
# so the page gets its OPTIONS heading here. The sections come out in the order
# man pages keep (man-pages(7)), not help2man's, which puts the ones it does not
# know (KEYS, EXIT STATUS) after the examples.
include(${SOURCE_DIR}/cmake/source_date_epoch.cmake)

# help2man dates the page by SOURCE_DATE_EPOCH, so the page is the same bytes
# whenever the source is.
quib_source_date_epoch(epoch ${SOURCE_DIR})
set(ENV{SOURCE_DATE_EPOCH} ${epoch})

# The version line only: the second line names the source commit, which belongs
# to `quib --version`, not to the page.
execute_process(COMMAND ${QUIB} --version OUTPUT_VARIABLE version_text COMMAND_ERROR_IS_FATAL ANY)
string(REGEX REPLACE "\n.*" "" version_line "${version_text}")

execute_process(
  COMMAND ${HELP2MAN} --no-info --section=6 "--name=a 1990s PC demo, rebuilt on an emulated PC"
    "--version-string=${version_line}" --include=${EXTRA} --output=${OUT}.unsorted ${QUIB}
  COMMAND_ERROR_IS_FATAL ANY)
file(READ ${OUT}.unsorted page)
file(REMOVE ${OUT}.unsorted)

# The options: from the first option entry after DESCRIPTION to the next section.
if(NOT page MATCHES "\n\\.SH OPTIONS\n")
  string(FIND "${page}" "\n.SH DESCRIPTION\n" description)
  math(EXPR description "${description} + 1")
  string(SUBSTRING "${page}" ${description} -1 from_description)
  string(FIND "${from_description}" "\n.TP\n" first_option)
  string(FIND "${from_description}" "\n.SH " next_section)
  if(first_option EQUAL -1 OR (next_section GREATER 0 AND first_option GREATER next_section))
    message(FATAL_ERROR "quib: no option in `quib --help` for the manual page")
  endif()
  math(EXPR first_option "${description} + ${first_option}")
  string(SUBSTRING "${page}" 0 ${first_option} before)
  string(SUBSTRING "${page}" ${first_option} -1 after)
  set(page "${before}\n.SH OPTIONS${after}")
endif()

# help2man sets every "-word" in bold as an option; a negative number is none.
string(REGEX REPLACE "\\\\fB\\\\-([0-9][0-9.]*)\\\\fR" "\\\\-\\1" page "${page}")

# The sections in man-pages(7)'s order; the rest (SEE ALSO, and any new one)
# after them as help2man placed them. A section runs from its ".SH" line to the
# next one.
function(take_section name)
  string(FIND "${page}" "\n.SH ${name}\n" start)
  if(start EQUAL -1)
    return()
  endif()
  math(EXPR start "${start} + 1")
  string(SUBSTRING "${page}" ${start} -1 rest)
  string(FIND "${rest}" "\n.SH " end)
  if(end EQUAL -1)
    string(LENGTH "${rest}" end)
  else()
    math(EXPR end "${end} + 1")
  endif()
  string(SUBSTRING "${rest}" 0 ${end} section)
  string(SUBSTRING "${rest}" ${end} -1 after)
  string(SUBSTRING "${page}" 0 ${start} before)
  set(page "${before}${after}" PARENT_SCOPE)
  set(sorted "${sorted}${section}" PARENT_SCOPE)
endfunction()
string(FIND "${page}" "\n.SH " first_section)
math(EXPR first_section "${first_section} + 1")
string(SUBSTRING "${page}" 0 ${first_section} sorted)
foreach(name NAME SYNOPSIS DESCRIPTION KEYS OPTIONS "\"EXIT STATUS\"" ENVIRONMENT FILES EXAMPLES)
  take_section("${name}")
endforeach()
string(SUBSTRING "${page}" ${first_section} -1 rest)
file(WRITE ${OUT} "${sorted}${rest}")

execute_process(COMMAND gzip -9n -c ${OUT} OUTPUT_FILE ${OUT}.gz COMMAND_ERROR_IS_FATAL ANY)
