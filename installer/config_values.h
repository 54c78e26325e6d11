// ConfigValues: where the resource-pack rules read "conf.ini" from. The
// installer passes ConfigFileValues (the process's CConfigFile, pointed at
// the unpacked "bin\conf.ini"); tests pass a table of their own.
//
// A value is the text of `key` in `section`, empty when either is missing.
#pragma once

#include <functional>
#include <string>

class CConfigFile;

namespace installer {

using ConfigValues =
    std::function<std::string(const char* section, const char* key)>;

// Reads through `config`, which must outlive the result. Same thread rule as
// CConfigFile: UI thread only.
ConfigValues ConfigFileValues(const CConfigFile& config);

}  // namespace installer
