#!/bin/sh
# The compiler launcher of every project source: it compiles with -H, which makes
# the compiler list every file it reads, nested as it includes them, then has
# check_includes.cmake judge each include in that list against the layers. The
# list is the compiler's own, so angle brackets, macros and headers reached through
# any folder count as plainly as a direct include does. <list flags> is -H, and for
# clang also -fshow-skipped-includes, which lists a header that was read already;
# GCC lists a header once a unit, at the first include that reads it.
# <rules digest> is not read: it changes the command when the rules change.
#   compile_reading_includes.sh <cmake> <source dir> <build dir> <list flags> <rules digest> -- <compile command>
cmake=$1 source_dir=$2 build_dir=$3 list_flags=$4
shift 6
object= source= previous=
for argument; do
  case $previous in
    -o) object=$argument ;;
    -c) source=$argument ;;
  esac
  previous=$argument
done
if [ -z "$object" ] || [ -z "$source" ]; then
  exec "$@"
fi

tree=$object.includes
"$@" $list_flags 2> "$tree"
status=$?
# The compiler's own messages go on to the build; the list (lines of dots and a
# path, and GCC's closing list of headers without include guards) stays in the file.
awk '/^\.+ /{next} /^Multiple include guards may be useful for:$/{guards=1; next}
     guards && /^[^ :]+$/{next} {print}' "$tree" >&2
[ $status -eq 0 ] || exit $status
"$cmake" -DSOURCE_DIR="$source_dir" -DBUILD_DIR="$build_dir" -DSOURCE="$source" -DTREE="$tree" \
  -P "$(dirname "$0")/check_includes.cmake" || { rm -f "$object"; exit 1; }
