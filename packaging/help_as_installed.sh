#!/bin/sh
# A program's --help and --version as an installed program gives them, for
# help2man: its defaults name where an install looks, not the build tree's
# module nor the building user's data folder.
#   help_as_installed.sh PROGRAM MODULE ARGUMENTS...
program="$1" module="$2"
shift 2
XDG_DATA_HOME=/XDG_DATA_HOME "$program" "$@" 2>&1 | sed \
  -e "s|(default: $module)|(default: Padtrail.so beside the program, else ../lib/padtrail/Padtrail.so from its folder)|" \
  -e 's|(default: /XDG_DATA_HOME/padtrail,|(default: $XDG_DATA_HOME/padtrail, else ~/.local/share/padtrail,|'
