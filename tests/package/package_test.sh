#!/usr/bin/env bash
# The Debian package as a user gets it: cpack makes the .deb, dpkg -x unpacks it into a scratch
# root, and the programs run from there. Its Depends must come from the libraries the programs
# link; it must carry the programs, their man pages and completions, the window's launcher and
# icons, and the docs, compressed where Debian compresses them and speaking of what is installed.
#
# usage: package_test.sh CPACK CPACK_CONFIG SCRATCH VERSION WITH_APP ICON_SIZES MANUALS COMPLETIONS
#   WITH_APP is 1 when screens-app is built; ICON_SIZES the PNG sizes, MANUALS the man pages
#   (man1/screens.1.gz ...) and COMPLETIONS the bash completions (screens ...) that the build
#   makes, each ";"-separated and possibly empty.
set -euo pipefail

cpack=$1 config=$2 scratch=$3 version=$4 with_app=$5 icon_sizes=$6 manuals=$7 completions=$8

rm -rf "$scratch"
mkdir -p "$scratch"
log=$scratch/log

fail() {
  echo "package: FAILED: $*" >&2
  [[ -s "$log" ]] && { echo "--- log ---" >&2; cat "$log" >&2; }
  exit 1
}

"$cpack" -G DEB --config "$config" -B "$scratch/out" >"$log" 2>&1 || fail "cpack -G DEB failed"
debs=("$scratch"/out/screens_*.deb)
((${#debs[@]} == 1)) && [[ -f "${debs[0]}" ]] || fail "cpack made no single screens_*.deb in $scratch/out"
deb=${debs[0]}

# The control fields.
field() { dpkg-deb --field "$deb" "$1"; }
[[ $(field Package) == screens ]] || fail "Package is '$(field Package)', not screens"
[[ $(field Version) == "$version" ]] || fail "Version is '$(field Version)', not $version"
depends=$(field Depends)
for library in libc6 libstdc++6; do
  [[ "$depends" == *"$library ("* ]] || fail "Depends has no versioned $library, so it is not from dpkg-shlibdeps: $depends"
done
if [[ $with_app == 1 ]]; then
  [[ "$depends" == *libsdl2-* ]] || fail "Depends lacks SDL2, which screens-app links: $depends"
fi

root=$scratch/root
dpkg -x "$deb" "$root" || fail "dpkg -x could not unpack $deb"

# The files, where a Debian system looks for them.
doc=usr/share/doc/screens
expected=(usr/bin/screens
          "$doc"/changelog.gz
          usr/share/screens/content.schema.json)
if [[ $with_app == 1 ]]; then
  expected+=(usr/bin/screens-app
             usr/share/applications/screens-app.desktop
             usr/share/icons/hicolor/scalable/apps/screens.svg)
  IFS=';' read -r -a sizes <<<"$icon_sizes"
  for size in "${sizes[@]}"; do expected+=("usr/share/icons/hicolor/${size}x${size}/apps/screens.png"); done
fi
IFS=';' read -r -a pages <<<"$manuals"
for page in "${pages[@]}"; do expected+=("usr/share/man/$page"); done
IFS=';' read -r -a scripts <<<"$completions"
for script in "${scripts[@]}"; do expected+=("usr/share/bash-completion/completions/$script"); done
for file in "${expected[@]}"; do
  [[ -f "$root/$file" ]] || fail "the package has no /$file"
done
# A doc may be compressed or not, as its size says, but it is there.
for file in README.md docs/content.md; do
  [[ -f "$root/$doc/$file" || -f "$root/$doc/$file.gz" ]] || fail "the package has no /$doc/$file(.gz)"
done

# Debian's rules for docs (Policy 12.3, as dh_compress does it): a doc over 4 KiB is compressed,
# the copyright file aside; and every compressed doc and man page is gzip -9n: the most
# compression, and no name or time in the header, so that the same build gives the same bytes.
while IFS= read -r -d '' file; do
  name=${file#"$root"/}
  [[ $file == *.gz || $(basename "$file") == copyright ]] && continue
  (($(stat -c %s "$file") <= 4096)) || fail "/$name has $(stat -c %s "$file") bytes and is not compressed (gzip -9n)"
done < <(find "$root/$doc" -type f -print0)
while IFS= read -r -d '' file; do
  name=${file#"$root"/}
  gzip -t "$file" 2>"$log" || fail "/$name is no gzip file"
  read -r -a header < <(od -An -tu1 -N9 "$file")
  (((header[3] & 8) == 0)) || fail "/$name keeps a file name in its gzip header (gzip -n)"
  ((header[4] + header[5] + header[6] + header[7] == 0)) || fail "/$name keeps a time in its gzip header (gzip -n)"
  ((header[8] == 2)) || fail "/$name is not compressed with gzip -9"
done < <(find "$root/$doc" "$root/usr/share/man" -type f -name '*.gz' -print0)

# The installed docs and pages speak of the installed programs, not of the source tree's
# scripts and build folders; every path they give is in the package.
while IFS= read -r -d '' file; do
  name=${file#"$root"/}
  [[ $name == "$doc/changelog.gz" ]] && continue
  text=$(zcat -f "$file")
  grep -nE '(^|[^a-z])(scripts/|build/)' <<<"$text" >"$log" && fail "/$name tells of the source tree"
  for path in $(grep -oE '/usr/share/[A-Za-z0-9_.+/-]*[A-Za-z0-9_+/-]' <<<"$text" | sort -u); do
    [[ -e "$root$path" ]] || fail "/$name names $path, which the package does not have"
  done
done < <(find "$root/$doc" "$root/usr/share/man" -type f -print0)
if [[ $with_app == 1 ]] && command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$root/usr/share/applications/screens-app.desktop" >"$log" 2>&1 ||
    fail "the launcher's .desktop file is not valid"
fi
command -v man >/dev/null || pages=()  # man-db reads them, where it is installed
for page in "${pages[@]}"; do
  man --warnings -l "$root/usr/share/man/$page" >/dev/null 2>"$log" || fail "man cannot read $page"
  [[ ! -s "$log" ]] || fail "man warns about $page"
done

# The programs, run from the unpacked root.
screens=$root/usr/bin/screens
run() {
  local status=0
  "$@" >"$scratch/stdout" 2>"$log" || status=$?
  return $status
}
# --version, for each program whose --help offers it: then a missing or failing one fails here.
version_of() {
  local program=$1
  run "$program" --help || fail "$(basename "$program") --help exits $?"
  if ! grep -qF -- --version "$scratch/stdout"; then
    echo "package: note: $(basename "$program") --help offers no --version, so none is checked"
    return
  fi
  run "$program" --version || fail "$(basename "$program") --version exits $?"
  grep -qF "$version" "$scratch/stdout" || fail "$(basename "$program") --version does not print $version: $(cat "$scratch/stdout")"
}
version_of "$screens"
[[ $with_app == 1 ]] && version_of "$root/usr/bin/screens-app"

# A program's page says what its --help says of the exit statuses, in an EXIT STATUS section; its
# DESCRIPTION does not say again what --help's first line says; its SEE ALSO names the content
# format's page, doc and schema.
statuses_of_help() { awk '/^Exit status:$/ {on = 1; next} on && /^$/ {exit} on && /^  [0-9]/ {print $1}'; }
statuses_of_page() { awk '/^\.SH/ {on = ($0 ~ /EXIT STATUS/); next} on && /^\.B [0-9]+$/ {print $2}'; }
for page in "${pages[@]}"; do
  [[ $page == man1/* ]] || continue
  program=$(basename "$page" .1.gz)
  run "$root/usr/bin/$program" --help || fail "$program --help exits $?"
  source=$(zcat "$root/usr/share/man/$page")
  from_help=$(statuses_of_help <"$scratch/stdout")
  from_page=$(statuses_of_page <<<"$source")
  [[ -n $from_help && $from_help == "$from_page" ]] ||
    fail "$page gives the exit statuses [$(echo $from_page)], and $program --help [$(echo $from_help)]"
  first=$(head -n 1 "$scratch/stdout")
  ! grep -qF -- "$first" <<<"$source" || fail "$page says again what its DESCRIPTION says: $first"
  see_also=$(awk '/^\.SH/ {on = ($0 ~ /SEE ALSO/); next} on' <<<"$source")
  for named in 'screens-content (5)' content.md content.schema.json; do
    grep -qF -- "$named" <<<"$see_also" || fail "the SEE ALSO of $page does not name $named"
  done
done
run "$screens" check || fail "screens check (the built-in content) exits $?"
grep -qF ": 0 errors" "$scratch/stdout" || fail "screens check finds errors in the built-in content: $(cat "$scratch/stdout")"
"$screens" content >"$scratch/content.json" 2>"$log" || fail "screens content exits $?"
run "$screens" check "$scratch/content.json" || fail "screens check does not accept what screens content wrote"
echo "package: passed: $(basename "$deb"), Depends: $depends"
