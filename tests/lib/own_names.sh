#!/usr/bin/env bash
# own_names.sh MANUAL LIBDIR: the manual's table of the library's own names
# (the names beginning with _ that a program must not define) lists
# exactly the _ names that the compiled library modules in LIBDIR define.
set -uo pipefail

manual=${1:?the manual}
libdir=${2:?the library folder}

# The table rows between the section's heading and the next heading.
listed=$(awk '/^### 9\.9 /{p=1; next} /^#/{p=0} p && /^\| `_/' "$manual" |
  cut -d'|' -f2 | grep -o '`_[a-z0-9]*`' | tr -d '`' | tr a-z A-Z | sort -u)
defined=$(cat "$libdir"/*.asm | grep -o '^QZ_[A-Z0-9]*' | sed 's/^QZ//' | sort -u)
if [ "$listed" != "$defined" ]; then
  diff <(echo "$listed") <(echo "$defined") | sed 's/^</listed only:/; s/^>/defined only:/' | grep only
  exit 1
fi
echo "$(echo "$defined" | wc -l) names"
