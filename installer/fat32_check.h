// The FAT32 warning for an install folder the user picked: a FAT32 volume
// holds no file of 4 GiB or more, which the emulator's disk images outgrow.
// The warning is a notice only; the folder stays chosen.
#pragma once

#include <string>

#include "installer/system_access.h"

namespace installer {

// Pure: the volume root of `path`, its drive letter and colon followed by
// "\" ("D:\Games\Qiv" gives "D:\"); empty when the path does not start with
// a drive (a relative or a network path), since such a path names no local
// volume to ask about.
std::wstring VolumeRootOf(const std::wstring& path);

// Pure: whether a volume query's answer calls for the warning: the query
// succeeded and the file-system name is exactly "FAT32" (case matters).
bool IsFat32Answer(bool query_succeeded, const std::wstring& file_system);

// UI thread, after the folder dialog. Asks for the file system of the
// folder's volume; true when it is FAT32: the caller then stores MsgFat32
// as errorMessage and shows it as a modal notice. false for any other file
// system, a failed query or a path without a drive.
bool CheckFat32(SystemAccess& system, const std::wstring& path);

}  // namespace installer
