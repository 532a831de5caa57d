#!/usr/bin/env bash
# A game named with XML's markup and quotes: in a clone of the work tree whose
# identity's title holds "&", "'", "%" and a leading dash and its description
# "&", "<", ">", quotes and a ";" (which CMake's lists split at), and the
# description letters beyond ASCII, its publisher "&", "<", ">", ";" and letters beyond
# ASCII and its homepage a query's "&", the listing (AppStream, --strict) and
# the desktop entry are valid and show them as written, and the Debian package's
# summary and the manual page's NAME line are the description without its
# article, the page laid out by groff as man lays it out (preconv reading its
# coding) showing the letters as written. With the web build's FONTS, the
# web page's title, read as a browser reads HTML, is the title as written.
#   identity_markup_test.sh SOURCE WORK [FONTS]
set -euo pipefail
source=$1 work=$2 fonts=${3:-}
rm -rf "$work"
source "$source/kit/check/tests/scripts/clone.sh"
source "$source/kit/check/tests/scripts/outcome.sh"
clone_work_tree "$source" "$work/clone"
title="-Tom & Jerry's Menu, 100%"
description='A cat & mouse <chase> "menu" : Paramètres du jeu; à deux'
summary='cat & mouse <chase> "menu" : Paramètres du jeu; à deux'
publisher="Robin Ødegård & Zoë's <Games>; Oslo"
homepage="https://example.org/game?name=menu&lang=fr"
sed -i "s/^set(GAME_TITLE .*/set(GAME_TITLE \"-Tom \\& Jerry's Menu, 100%\")/;
  s/^set(GAME_DESCRIPTION .*/set(GAME_DESCRIPTION \"A cat \\& mouse <chase> \\\\\"menu\\\\\" : Paramètres du jeu; à deux\")/;
  s/^set(GAME_PUBLISHER .*/set(GAME_PUBLISHER \"Robin Ødegård \\& Zoë's <Games>; Oslo\")/;
  s|^set(GAME_HOMEPAGE .*|set(GAME_HOMEPAGE \"https://example.org/game?name=menu\\&lang=fr\")|" \
  "$work/clone/game/Identity.cmake"
cmake -S "$work/clone" -B "$work/build" -DBUILD_TESTING=OFF >"$work/configure.log" 2>&1 || {
  cat "$work/configure.log"
  exit 1
}
identity=$(cmake -P "$work/clone/kit/ship/cmake/Identity.cmake")
name=$(sed -n 's/^NAME=//p' <<<"$identity")
id=$(sed -n 's/^ID=//p' <<<"$identity")
contact=$(sed -n 's/^CONTACT=//p' <<<"$identity")
metainfo=$work/build/$id.metainfo.xml
outcome "the listing is valid" pass "Validation was successful" appstreamcli validate --no-net --strict "$metainfo"
outcome "the listing's name, summary, developer and homepage as written" pass \
  "$title | $description | $publisher | $homepage" python3 -c '
import sys, xml.etree.ElementTree as tree
component = tree.parse(sys.argv[1]).getroot()
print(" | ".join(component.findtext(f) for f in ("name", "summary", "developer_name", "url")))' "$metainfo"
outcome "the desktop entry is valid" pass "" desktop-file-validate "$work/build/$name.desktop"
outcome "the desktop entry's name is the title" pass "Name=$title" cat "$work/build/$name.desktop"
outcome "the manual page's NAME line" pass "$name \\- $summary" grep -F -- "$name \\-" "$work/build/$name.6"
outcome "the manual page as man lays it out" pass "$name - $summary" groff -k -man -Tutf8 -P-cbou "$work/build/$name.6"
# The package's maintainer and its changelog's, read as Debian's tools read
# an address (RFC 5322): the name is the publisher's, its markup quoted.
# shellcheck disable=SC2317 # called through outcome's "$@"
address() { python3 -c 'import email.utils, sys; print(" | ".join(email.utils.parseaddr(sys.argv[1])))' "$1"; }
# shellcheck disable=SC2016 # CMake's ${...}, for CMake to expand
printf 'include("%s")\nmessage("${CPACK_PACKAGE_CONTACT}")\n' "$work/build/CPackConfig.cmake" >"$work/contact.cmake"
outcome "the package's maintainer, an address" pass "$publisher | $contact" \
  address "$(cmake -P "$work/contact.cmake" 2>&1)"
outcome "the changelog's maintainer, an address" pass "$publisher | $contact" \
  address "$(dpkg-parsechangelog -l "$work/build/changelog.Debian" -S Maintainer)"
# CPack's configuration holds it as a CMake string, its quotes escaped.
outcome "the Debian package's summary" pass "\"${summary//\"/\\\"}\"" \
  grep CPACK_PACKAGE_DESCRIPTION_SUMMARY "$work/build/CPackConfig.cmake"
if [[ -n $fonts ]]; then
  (cd "$work/clone" && cmake --preset web -DWEB_FONTS="$fonts") >"$work/web.log" 2>&1 || {
    cat "$work/web.log"
    exit 1
  }
  outcome "the web page's title, as a browser reads it" pass "[$title]" python3 -c '
import sys, html.parser
class Title(html.parser.HTMLParser):
    inside, text = False, ""
    def handle_starttag(self, tag, attrs): self.inside = tag == "title"
    def handle_endtag(self, tag): self.inside = False
    def handle_data(self, data): self.text += data if self.inside else ""
page = Title()
page.feed(open(sys.argv[1], encoding="utf-8").read())
print("[" + page.text + "]")' "$work/clone/build-web/page.html"
fi
exit "$failed"
