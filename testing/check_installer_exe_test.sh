#!/usr/bin/env bash
# The static-import check of scripts/check-installer-exe on two probe
# programs of the 32-bit build (testing/static_import_probe.cpp): the one
# that imports version.dll statically is refused, with a message naming
# version.dll and no listed library; the one that imports only listed
# system libraries passes. scripts/test runs it after the installer's check.
#   testing/check_installer_exe_test.sh build/x86
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:?usage: check_installer_exe_test.sh BUILD_X86}
check="$here/scripts/check-installer-exe"
failed=0
fail() { echo "check_installer_exe_test: $*" >&2; failed=1; }

listed=$build/testing/static_import_listed_probe.exe
unlisted=$build/testing/static_import_unlisted_probe.exe
for probe in "$listed" "$unlisted"; do
  [ -f "$probe" ] || { echo "check_installer_exe_test: no probe $probe (build $build first)" >&2; exit 1; }
done

# The unlisted probe: refused, naming version.dll and only that library.
status=0
message=$("$check" --static-imports-only "$unlisted" 2>&1) || status=$?
if [ "$status" = 0 ]; then
  fail "a static import of version.dll passed: $message"
elif ! grep -q 'statically imports libraries .*:.* version\.dll' <<<"$message"; then
  fail "the refusal does not name version.dll: $message"
elif grep -Eiq 'kernel32|user32|msvcrt' <<<"$message"; then
  fail "the refusal names a listed library: $message"
fi

# The listed probe: passes.
status=0
message=$("$check" --static-imports-only "$listed" 2>&1) || status=$?
[ "$status" = 0 ] || fail "imports of listed libraries only were refused ($status): $message"

[ "$failed" = 0 ] || exit 1
echo "check_installer_exe_test: version.dll refused, listed libraries passed"
