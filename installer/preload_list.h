// The preload packages a resource pack names: read from its "conf.ini" and
// decided one by one, before the controller fetches them.
//
// "conf.ini": "apkcount" of section "setting" is the number of packages (a
// decimal number, truncated: "2.9" is two); package n (from 1) is section
// "apk<n>" with "url" (relative to the package answer's basePath), "name"
// (the file name to save under), "size" (bytes, decimal) and "sha256" (the
// package's digest, 64 lower-case hexadecimal digits; the resource pack's
// own digest covers "conf.ini", so it is as authentic as the answer).
//
// Pure; any thread (the ConfigValues given decide where they may be read).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "installer/config_values.h"

namespace installer {

// More packages than this are not read; a count beyond it is cut to it.
constexpr int kMaxPreloadPackages = 100;

struct PreloadPackage {
  std::string url;     // basePath + "url", joined as they are; empty when
                       // "url" is (basePath alone names no package)
  std::string name;    // "name"
  std::string size;    // "size", as written
  std::string sha256;  // "sha256", as written
};

struct PreloadList {
  // Set once "conf.ini" was read, whatever its count; a list that is not
  // ready starts no preload (the resource pack came too late or had no
  // "conf.ini").
  bool ready = false;
  // Every package must name its digest (the answers are signed).
  bool digests_required = false;
  std::vector<PreloadPackage> packages;
};

// "apkcount" as a package count: a decimal number truncated towards zero,
// 0 for text that is not a number or is negative, at most
// kMaxPreloadPackages.
int ParsePackageCount(const std::string& text);

// The list of "conf.ini" read through `values`; every url is `base_path` +
// the "url" value with no separator added or removed, or empty when that
// value is. Missing keys read as empty. The result is ready.
PreloadList ReadPreloadList(const ConfigValues& values,
                            const std::string& base_path,
                            bool digests_required);

// Whether the install pack's completion hands over to the preloads: the
// list is ready and names at least one package.
bool ShouldStartPreloads(const PreloadList& list);

enum class PreloadAction {
  kFetch,   // fetch [0, size) of url into apkFolder + name
  kSkip,    // no usable url, name or size: log it and go to the next one
  kFinish,  // no package at this index: the preloads are done
};

struct PreloadDecision {
  PreloadAction action = PreloadAction::kFinish;
  unsigned long size = 0;  // with kFetch: the byte count, above 0
};

// What to do with package `index` (0-based). A package is skipped when its
// url or name is empty, its name (read in the ANSI code page) is not one
// plain file name (server::IsPlainFileName: no "\", "/", ":", "..", device
// names, ...), its size is not a decimal number from 1 to 0xFFFFFFFE (a
// transfer range is 32-bit; all bits set means overflow), or its "sha256"
// is not a digest (server::IsDigestText) while given or required. A fetched
// package is checked against a non-empty sha256 before it is used.
PreloadDecision DecidePreload(const PreloadList& list, size_t index);

// The "size" text as a byte count; false for empty text, anything but
// decimal digits, 0, or a value that does not fit below 0xFFFFFFFF.
bool ParsePackageSize(const std::string& text, unsigned long* size);

}  // namespace installer
