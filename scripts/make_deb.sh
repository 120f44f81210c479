#!/usr/bin/env bash
# Builds the Debian package of the two programs from a clean copy of the tree (the files git
# tracks, as they are in the working tree: no build folders, nothing left over) and leaves
# ostrivan_VERSION_ARCH.deb, its debug symbols and the .changes in build-deb/.
# Usage: scripts/make_deb.sh
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install_packages.sh

# The tree has one version, project(VERSION) in CMakeLists.txt; the package's is the changelog's,
# and the two must be the same number.
version=$(sed -n 's/^project(ostrivan VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
changelog_version=$(dpkg-parsechangelog -l debian/changelog -S Version)
if [ -z "$version" ]; then
  echo "make_deb.sh: no project(ostrivan VERSION ...) line in CMakeLists.txt" >&2
  exit 1
fi
if [ "$changelog_version" != "$version" ]; then
  echo "make_deb.sh: debian/changelog is at version $changelog_version, the tree at $version" \
    "(CMakeLists.txt): add a changelog entry for $version (dch -v $version)" >&2
  exit 1
fi

if ! git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  echo "make_deb.sh: the tree is not a git checkout; the package is built from the files git tracks" >&2
  exit 1
fi

out=build-deb
source_copy=$out/ostrivan-$version
rm -rf "$out"
mkdir -p "$source_copy"
# Tracked files only; one deleted in the working tree but not yet in git is left out.
git ls-files -z | while IFS= read -r -d '' file; do
  [ -e "$file" ] && printf '%s\0' "$file"
done | tar --null --files-from=- -cf - | tar -xf - -C "$source_copy"

# The programs alone build in a few minutes on two cores; the parallel level follows the machine.
export DEB_BUILD_OPTIONS="${DEB_BUILD_OPTIONS:-parallel=$(nproc)}"
(cd "$source_copy" && dpkg-buildpackage -us -uc -b) >"$out/build.log" 2>&1 || {
  tail -n 40 "$out/build.log" >&2
  echo "make_deb.sh: dpkg-buildpackage failed; the whole log is $out/build.log" >&2
  exit 1
}
rm -rf "$source_copy"
ls "$out"/*.deb
