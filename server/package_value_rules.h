#pragma once

// Rules for the values of the package answer that the installer later uses
// as numbers and as part of a path: the pack sizes and the product folder
// name. The folder name ends up in the install path of a process that runs
// with administrator rights, so it must name exactly one folder below the
// chosen location, never a way out of it.
//
// Pure functions, any thread; none throws.

#include <cstdint>
#include <string>

namespace server {

// A pack size as the download uses it: decimal digits only (no sign, no
// blanks, at least one digit) whose value fits in 32 bits. All bits set
// (4294967295) is refused too: it is what strtoul answers on overflow,
// which the download takes as failure. On true, stores the value in `size`
// when it is not null.
bool ParsePackSize(const std::string& text, uint32_t* size);

// One plain file or folder name: not empty, at most 255 characters, no
// "\", "/", ":" or any other character Windows forbids in names ("<", ">",
// '"', "|", "?", "*", control characters), no "..", no trailing dot or
// blank, and not a device name (CON, PRN, AUX, NUL, COM1-9, LPT1-9, also
// with an extension).
bool IsPlainFileName(const std::wstring& name);

// The "dirName" of a package answer as it is stored: `utf8` converted to
// the code page `code_page` (CP_ACP in the installer). Empty, meaning
// "absent" (the default folder name applies), when `utf8` is not UTF-8,
// does not survive the conversion unchanged (a Chinese name on a Western
// system would become "??"), or is not one plain name (IsPlainFileName).
std::string StoredFolderName(const std::string& utf8, unsigned code_page);

}  // namespace server
