// Command-line arguments built from data the installer did not write itself
// (the resource pack's launch target, the game center's parameters) and the
// command lines the installer stores in the registry.
//
// The emulator finds its switches anywhere in its command line ("-run:",
// "-installApkUrl:", ...), so a value must neither end its argument (a
// double quote), nor carry a second switch inside it (quoting does not help
// there), nor hide anything in control characters. A value that passes is
// handed over as exactly one argument, quoted the way CommandLineToArgvW
// and the C runtime read it.
//
// Pure; any thread.
#pragma once

#include <string>

namespace util {

// Whether `argument` may go on a command line as one argument: no double
// quote, no control character (below U+0020, U+007F), and no switch
// pattern ("-" followed by one or more ASCII letters and ":") anywhere but
// at its very start.
bool IsSafeArgument(const std::wstring& argument);

// `argument` as CommandLineToArgvW reads it back unchanged: as it is when
// it is not empty and holds no blank, tab or double quote; otherwise in
// double quotes, with each double quote escaped and the backslashes before
// a double quote (or before the closing one) doubled.
std::wstring QuoteArgument(const std::wstring& argument);

// `program` in double quotes, for a command stored in the registry or
// passed to CreateProcess: without them a path with a blank ("C:\My
// Games\Qiv.exe") could start "C:\My.exe". `program` holds no double quote
// (a Windows path cannot).
std::wstring QuoteProgram(const std::wstring& program);

}  // namespace util
