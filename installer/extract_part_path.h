#pragma once

#include <string>

namespace installer {

// Where the extractor writes a file before moving it over its target.
//
// A file is written whole under a temporary ("part") name and renamed onto
// its target only once its CRC has been checked, so a damaged pack never
// replaces a good file. The part file must be creatable wherever the target
// is, with the same plain path syntax (no "\\?\" prefix, which some callers
// and tools cannot handle): a target whose path just fits MAX_PATH (260
// characters with the terminator) must not get a part path that does not.
// So the part file lies in the target's own folder (the final move is a
// rename within the folder, never a copy) and its name has the target name's
// length: only the first character is replaced by a marker. (A first
// character that is a surrogate pair is replaced as a whole, making the name
// one unit shorter.)
//
// The markers are code points of the Unicode private-use area from U+E000
// on: legal in every Windows file name (only controls and \/:*?"<>| are
// refused), without case forms, never a reserved device name, and assigned no
// meaning, so neither a pack nor a user names files with them in practice.
// (U+F000 onwards is avoided: Wine and file-sharing services map characters
// that are illegal on Windows into that range.)
//
// Unlikely is not never: an entry of the pack extracted earlier, a user's
// file, or a part file left by an interrupted run may already have the name.
// The extractor therefore creates the part file with CREATE_NEW, so an
// existing file is never opened or replaced, and moves on to the next attempt,
// whose marker differs; it gives up after kPartPathAttempts.

constexpr unsigned kPartPathAttempts = 16;

// The part path of `target` for try number `attempt` (0 first). `target` is
// a full path; its file name is the text after the last "\" or "/". The
// result is never longer than `target`, lies in the same folder, differs
// from `target` and from the results of the other attempts. Empty when
// `target` has no file name or `attempt` >= kPartPathAttempts. Pure; any
// thread.
std::wstring PartPathFor(const std::wstring& target, unsigned attempt);

}  // namespace installer
