#!/bin/sh
# The manual page as plain text for Windows users: scdoc makes the page, groff sets it
# as UTF-8 text without overstriking, and the lines end in CR LF as Notepad wants.
#   manual_as_text.sh SCDOC GROFF PAGE.scd OUT.txt
set -eu
scdoc=$1 groff=$2 page=$3 out=$4
"$scdoc" <"$page" | "$groff" -man -Tutf8 -P-cbou -rLL=78n 2>/dev/null | sed 's/$/\r/' >"$out"
[ -s "$out" ]
