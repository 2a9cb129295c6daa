#!/bin/sh
# windows_html.sh <mandoc> <page> <html>: a manual page as the Windows zip's
# HTML. What names the teacher's tool, which the zip lacks, is left out (the
# page's lines between '.\" Linux only' and '.\" end Linux only', and its
# SEE ALSO entry); <pre> blocks lose mandoc's <br/> lines, which a browser
# shows as blank lines; each name of a page of the zip links to that page.
set -eu
mandoc=$1 page=$2 html=$3
sed -e '/^\.\\" Linux only$/,/^\.\\" end Linux only$/d' -e '/^\.BR lab48-report (1),$/d' "$page" |
  "$mandoc" -T html -O man=%N.%S.html |
  sed -E -e '/<pre>/,/<\/pre>/{/^<br\/>$/d}' \
         -e 's#<b>(Fillgen|lab_a|lab_b)</b>\(1\)#<a href="\1.1.html"><b>\1</b>(1)</a>#g' \
         -e 's#<b>lab48</b>\(3\)#<a href="lab48.3.html"><b>lab48</b>(3)</a>#g' >"$html.new"
mv "$html.new" "$html"
