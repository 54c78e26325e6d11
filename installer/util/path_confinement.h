// Path rules of the extractors: every entry of a pack must land inside its
// confinement folder, whatever its name says ("..\", drive letters, roots).
// The rule is applied to the path the file system itself resolves, so
// "a\..\..\x" and "a/./../x" are judged by where they really lead.
//
// Stateless; any thread.
#pragma once

#include <string>

namespace util {

// GetFullPathNameW of `path`: absolute, "." and ".." resolved, separators
// made "\". Empty on failure.
std::wstring FullPathOf(const std::wstring& path);

// True when `full` is the folder `root` or lies below it. Both are full
// paths (FullPathOf) and `root` has no trailing separator
// (WithoutTrailingSeparators); the comparison ignores case, as the file
// system does.
bool IsPathWithin(const std::wstring& full, const std::wstring& root);

// Creates the missing folders of `folder` below `root` (both full paths,
// `folder` within `root`). Failures show up when a file in them cannot be
// created.
void CreateFoldersBelow(const std::wstring& root, const std::wstring& folder);

}  // namespace util
