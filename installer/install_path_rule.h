// The rule for a valid install folder, checked after every keystroke in the
// path field (which takes up to 5000 characters) and before installing.
//
// The rule is stated as a regular expression in the ECMAScript grammar,
// matched against the whole text:
//
//   `^[a-zA-Z]:\\{1}(?:[^/:*?"<>|])*[^./:*?"<>|]{1}$|[a-zA-Z]:\\`
//
// that is: a drive letter, a colon and a backslash, alone or followed by
// characters other than / : * ? " < > |, of which the last is not "." either.
// MatchesInstallFolderPattern decides the same language in one pass over
// the text. std::regex is not used: libstdc++'s matcher recurses once per
// character of the text, so a long path exhausts the stack (a 20000-character
// path already does in a 64-bit program). The test checks the matcher
// against std::regex on short texts.
#pragma once

#include <string>

namespace installer {

// Pure: the whole of `text` matches the pattern above. Linear in the length,
// no recursion.
bool MatchesInstallFolderPattern(const std::wstring& text);

// Pure: the install-folder rule: the pattern matches and the text contains
// none of "\\" (two backslashes), ".\" and "\.". A trailing backslash
// passes (the install handler drops it). Any thread.
bool IsInstallPathValid(const std::wstring& text);

}  // namespace installer
