#!/usr/bin/env bash
# lab48-report's page and CSV in the programs a teacher opens them with:
# the page rendered by headless Chromium (a screenshot, and one A4 page when
# printed, with the chart drawn and nothing fetched), and the CSV opened by
# LibreOffice Calc headless, its Cyrillic intact and no formula evaluated.
#
#   lab48_report_viewers_test.sh page <lab48-report> <lab_a> <chromium>
#   lab48_report_viewers_test.sh csv <lab48-report> <lab_a> <soffice>
set -euo pipefail
mode=$1 tool=$2 lab_a=$3 viewer=$4
work=$(mktemp -d "${TMPDIR:-/tmp}/lab48-viewers.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# Three reports of lab_a: a Cyrillic surname (in code page 866), one a
# spreadsheet would take for a formula, and a plain one.
for s in smirnov:'\221\254\250\340\255\256\242' formula:'=HYPERLINK("ya.ru")' plain:Petrov; do
  mkdir "$work/${s%%:*}"
  printf '%b\n' "${s#*:}" | (cd "$work/${s%%:*}" && "$lab_a" > /dev/null)
done
reports=("$work"/smirnov/rezr.pas "$work"/formula/rezr.pas "$work"/plain/rezr.pas)

case $mode in
page)
  "$tool" --html "${reports[@]}" > "$work/class.html"
  flags=(--headless --disable-gpu --no-first-run --disable-background-networking --disable-component-update
         --disable-sync "--user-data-dir=$work/profile")
  # Chromium's own sandbox cannot start as root.
  if [ "$(id -u)" = 0 ]; then flags+=(--no-sandbox); fi
  "$viewer" "${flags[@]}" --window-size=1240,1754 "--screenshot=$work/class.png" "file://$work/class.html" \
    > "$work/chromium.log" 2>&1 || { cat "$work/chromium.log"; fail "no screenshot"; }
  "$viewer" "${flags[@]}" --no-pdf-header-footer "--print-to-pdf=$work/class.pdf" "file://$work/class.html" \
    >> "$work/chromium.log" 2>&1 || { cat "$work/chromium.log"; fail "not printed"; }
  "$viewer" "${flags[@]}" --dump-dom "file://$work/class.html" > "$work/dom.html" 2>> "$work/chromium.log"
  [ "$(head -c 8 "$work/class.png" | od -An -c | tr -d ' ')" = "211PNG\r\n032\n" ] || fail "the screenshot is no PNG"
  [ "$(stat -c %s "$work/class.png")" -gt 10000 ] || fail "the screenshot is blank"
  pages=$(grep -a -o -E '/Type */Page([^s]|$)' "$work/class.pdf" | wc -l)
  [ "$pages" = 1 ] || fail "printed on $pages pages, not one"
  grep -q '/MediaBox \[0 0 59[45]' "$work/class.pdf" || fail "not printed on A4"
  grep -q '<rect class="bar"' "$work/dom.html" || fail "no chart in the rendered page"
  grep -q 'Смирнов' "$work/dom.html" || fail "the Cyrillic surname is not on the rendered page"
  echo "page: rendered, one A4 page, $(grep -c '<rect class="bar"' "$work/dom.html") bars"
  if [ -n "${LAB_VIEWERS_KEEP:-}" ]; then cp "$work/class.png" "$work/class.pdf" "$LAB_VIEWERS_KEEP"/; fi
  ;;
csv)
  "$tool" --csv --items "${reports[@]}" > "$work/class.csv"
  # Comma-separated, quoted by ", UTF-8 (76), as a teacher's import dialog sets them.
  HOME="$work" "$viewer" --headless --norestore "-env:UserInstallation=file://$work/profile" \
    --infilter="CSV:44,34,76,1" --convert-to fods --outdir "$work/out" "$work/class.csv" > "$work/soffice.log" 2>&1 \
    || { cat "$work/soffice.log"; fail "LibreOffice did not open the CSV"; }
  sheet=$work/out/class.fods
  [ -f "$sheet" ] || { cat "$work/soffice.log"; fail "no sheet written"; }
  grep -q 'table:formula' "$sheet" && fail "a formula was evaluated"
  grep -q 'Смирнов' "$sheet" || fail "the Cyrillic surname is not intact"
  grep -q '=HYPERLINK(&quot;ya.ru&quot;)' "$sheet" || fail "the formula-like surname is not kept as text"
  echo "csv: opened in LibreOffice, Cyrillic intact, no formula"
  ;;
*) fail "unknown mode $mode" ;;
esac
