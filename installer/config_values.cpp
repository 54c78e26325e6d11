/*
 * Wraps a CConfigFile as ConfigValues by capturing its address, so every read reaches the live
 * object.
 */
#include "installer/config_values.h"

#include "settings/config_file.h"

namespace installer {

ConfigValues ConfigFileValues(const CConfigFile& config) {
  const CConfigFile* source = &config;
  return [source](const char* section, const char* key) {
    return source->Read(section, key);
  };
}

}  // namespace installer
