#!/bin/bash
# `cmake --install` into a temporary prefix: the four programs in bin/
# (they answer --version there), their man pages in share/man/man1/, the
# desktop entry (valid, when desktop-file-validate is installed) naming a
# program and an icon that were installed with it. The committed man pages
# must say what the programs' --help says now (when help2man is installed).
# Usage: install_test.sh BUILD_DIR
# shellcheck source=support/test_lib.sh
. "$(dirname "$0")/support/test_lib.sh"
build=$(realpath "$1")

prefix="$work/prefix"
if ! cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1; then
    cat "$work/install.log"
    echo "FAIL: cmake --install failed"
    exit 1
fi

for program in intro intro-term intro-capture intro-make; do
    if [ -f "$build/apps/$program" ]; then
        [ -x "$prefix/bin/$program" ] || fail "bin/$program is not installed"
        version=$("$prefix/bin/$program" --version 2>&1)
        [[ $version =~ ^$program\ [0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "$program --version said '$version'"
    fi
    page="$prefix/share/man/man1/$program.1"
    [ -s "$page" ] || fail "share/man/man1/$program.1 is not installed"
    grep -q '^\.SH NAME' "$page" 2>/dev/null || fail "$program.1 is no man page"
done

# intro-make's template, where the installed intro-make looks for it.
[ -s "$prefix/share/intro/MADE.EXE" ] || fail "share/intro/MADE.EXE is not installed"

desktop="$prefix/share/applications/intro.desktop"
if [ -s "$desktop" ]; then
    if have desktop-file-utils desktop-file-validate -- "validating intro.desktop"; then
        desktop-file-validate "$desktop" || fail "intro.desktop does not validate"
    fi
    exec_name=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
    icon=$(sed -n 's/^Icon=//p' "$desktop")
    [ -x "$prefix/bin/$exec_name" ] || fail "the desktop entry runs '$exec_name', which is not in bin/"
    [ -s "$prefix/share/icons/hicolor/scalable/apps/$icon.svg" ] ||
        fail "the desktop entry's icon '$icon' is not in share/icons/hicolor/scalable/apps/"
else
    fail "share/applications/intro.desktop is not installed"
fi

# The pages in the tree against pages made now; the dated header aside.
if [ -f "$build/apps/intro" ] && have help2man help2man -- "the man pages against --help"; then
    "$root/tools/build_steps/make_man_pages.sh" "$build" "$work/man" >/dev/null 2>&1 || fail "tools/build_steps/make_man_pages.sh failed"
    for program in intro intro-term intro-capture intro-make; do
        if ! diff <(grep -v '^\.TH' "$root/packaging/man/$program.1") <(grep -v '^\.TH' "$work/man/$program.1") \
            >"$work/diff"; then
            cat "$work/diff"
            fail "packaging/man/$program.1 is stale: run tools/build_steps/make_man_pages.sh $build"
        fi
    done
fi

finish
