/*
 * Reads the preload packages from conf.ini values and decides, index by index, whether to fetch,
 * skip or finish. ReadPreloadList only copies the raw texts; DecidePreload checks name, size and
 * digest when the controller reaches that index.
 */
#include "installer/preload_list.h"

#include <cmath>
#include <cstdlib>

#include "installer/util/string_conv.h"
#include "server/answer_signature.h"
#include "server/package_value_rules.h"

namespace installer {

int ParsePackageCount(const std::string& text) {
  const char* begin = text.c_str();
  char* end = nullptr;
  // strtod takes leading spaces, exponents and "inf": "2.9" gives 2, "1e1" gives 10, and "inf" is
  // cut to kMaxPreloadPackages below.
  double value = std::strtod(begin, &end);
  if (end == begin || std::isnan(value) || value < 1) return 0;
  // The cap comes before the cast, so a huge value never overflows int.
  if (value >= kMaxPreloadPackages) return kMaxPreloadPackages;
  return static_cast<int>(value);
}

PreloadList ReadPreloadList(const ConfigValues& values,
                            const std::string& base_path,
                            bool digests_required) {
  PreloadList list;
  list.ready = true;
  list.digests_required = digests_required;
  int count = ParsePackageCount(values("setting", "apkcount"));
  list.packages.resize(count);
  for (int i = 0; i < count; ++i) {
    // Sections count from 1: index 0 reads "apk1".
    std::string section = "apk" + std::to_string(i + 1);
    PreloadPackage& package = list.packages[i];
    std::string url = values(section.c_str(), "url");
    if (!url.empty()) package.url = base_path + url;
    package.name = values(section.c_str(), "name");
    package.size = values(section.c_str(), "size");
    package.sha256 = values(section.c_str(), "sha256");
  }
  return list;
}

bool ShouldStartPreloads(const PreloadList& list) {
  return list.ready && !list.packages.empty();
}

bool ParsePackageSize(const std::string& text, unsigned long* size) {
  // At most 10 digits (at most 9999999999), so the 64-bit sum cannot overflow.
  if (text.empty() || text.size() > 10) return false;
  unsigned long long value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  // 0xFFFFFFFF itself is refused; 4294967294 is the largest size accepted.
  if (value == 0 || value >= 0xFFFFFFFFull) return false;
  *size = static_cast<unsigned long>(value);
  return true;
}

PreloadDecision DecidePreload(const PreloadList& list, size_t index) {
  PreloadDecision decision;
  // An index past the list keeps the default kFinish.
  if (index >= list.packages.size()) return decision;
  const PreloadPackage& package = list.packages[index];
  decision.action = PreloadAction::kSkip;
  if (package.url.empty() || package.name.empty()) return decision;
  // The name is joined to apkFolder as the file system reads it (the ANSI
  // code page): "..\..\x" or "C:\x" would send an elevated write, and
  // the deletion after a 404, anywhere on the machine.
  if (!server::IsPlainFileName(util::AnsiToWide(package.name))) return decision;
  unsigned long size = 0;
  if (!ParsePackageSize(package.size, &size)) return decision;
  // A digest that is given must be well formed even when none is required; when one is required,
  // an empty text is refused.
  if ((list.digests_required || !package.sha256.empty()) &&
      !server::IsDigestText(package.sha256))
    return decision;
  decision.action = PreloadAction::kFetch;
  decision.size = size;
  return decision;
}

}  // namespace installer
