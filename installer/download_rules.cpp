/*
 * Pure decisions for the download mode, the retry file's name and the download folder's layout,
 * plus two delete helpers that act only on paths inside the pack folder.
 */
#include "installer/download_rules.h"

#include <cstdlib>

#include "installer/util/file_util.h"

namespace installer {

// Both delete helpers need this text in a path; MakeDownloadPaths puts every pack file below a
// folder of this name.
const wchar_t kPackFolderMarker[] = L"QivInsPackFileder\\";

ProbeDecision DecideProbeResult(bool probe_ok, DWORD content_length,
                                const std::string& file_size, bool file_url) {
  ProbeDecision decision;
  if (!probe_ok) {
    decision.download_mode = kDownloadModeSingle;
    return decision;
  }
  // strtoul stops at the first non-digit: "123456abc" reads as 123456, and "" as 0, so an empty
  // size matches a zero length.
  const unsigned long announced = std::strtoul(file_size.c_str(), nullptr, 10);
  if (announced == content_length) {
    decision.download_mode = kDownloadModeParts;
  } else if (file_url) {
    decision.download_mode = kDownloadModeParts;
    decision.take_probe_length = true;
  } else {
    // download_mode stays kDownloadModeUnknown beside the fatal flag.
    decision.fatal = true;
  }
  return decision;
}

SingleStreamFailure DecideSingleStreamFailure(DWORD error_code) {
  return error_code == 1 ? SingleStreamFailure::kDiskFull
                         : SingleStreamFailure::kRetry;
}

std::wstring RetryPackPath(const std::wstring& old_path, long long now) {
  static const wchar_t kPrefix[] = L"QivPackZip";
  // The prefix's length without its terminating null: 10.
  const size_t prefix_length = sizeof(kPrefix) / sizeof(kPrefix[0]) - 1;
  const size_t slash = old_path.find_last_of(L"\\/");
  // With no separator the whole path is the name and the folder is empty, as for "nofolder".
  const size_t name_at = slash == std::wstring::npos ? 0 : slash + 1;
  const std::wstring folder = old_path.substr(0, name_at);
  // Retries may come within a second of each other: the failed file, still
  // to be deleted, must not have the new one's name.
  const std::wstring name = old_path.substr(name_at);
  // Only the prefix followed by 1 to 18 digits counts as a retry's file; 18 digits always fit a
  // long long, so wcstoll cannot overflow.
  if (name.compare(0, prefix_length, kPrefix) == 0 &&
      name.size() > prefix_length && name.size() <= prefix_length + 18 &&
      name.find_first_not_of(L"0123456789", prefix_length) ==
          std::wstring::npos) {
    const long long previous =
        std::wcstoll(name.c_str() + prefix_length, nullptr, 10);
    // Example: old "QivPackZip1700000124" with now 1700000123 gives 1700000125.
    if (now <= previous) now = previous + 1;
  }
  return folder + kPrefix + std::to_wstring(now);
}

DownloadPaths MakeDownloadPaths(const std::wstring& local_appdata,
                                long long first_time, long long second_time) {
  DownloadPaths paths;
  paths.manager_data_dir = local_appdata + L"\\Stagehand\\";
  paths.download_folder = local_appdata + L"\\QivInsPackFileder\\";
  paths.install_pack_path =
      paths.download_folder + L"QivInsPack" + std::to_wstring(first_time);
  // Example: second_time 1700000000 gives "rcpack1700000001".
  paths.rc_pack_path =
      paths.download_folder + L"rcpack" + std::to_wstring(second_time + 1);
  paths.apk_folder = paths.download_folder + L"apkpack\\";
  return paths;
}

DownloadPaths MoveDownloadFolder(const DownloadPaths& paths,
                                 const std::wstring& fresh_root,
                                 long long first_time, long long second_time) {
  // Everything is rebuilt below the new root, then the manager's data folder is put back.
  DownloadPaths moved = MakeDownloadPaths(fresh_root, first_time, second_time);
  moved.manager_data_dir = paths.manager_data_dir;
  return moved;
}

void DeletePackFiles(const std::wstring& path,
                     const std::wstring& download_folder) {
  if (!path.empty() && path.find(kPackFolderMarker) != std::wstring::npos)
    util::DeleteFileForce(path);
  // The folder is deleted without the marker check that guards the file.
  if (!download_folder.empty()) util::DeleteFolderTree(download_folder);
}

void DeleteFailedPackFile(const std::wstring& path, DWORD delay_ms) {
  // Sleep blocks the calling thread for the whole delay.
  if (delay_ms > 0) Sleep(delay_ms);
  if (!path.empty() && path.find(kPackFolderMarker) != std::wstring::npos)
    util::DeleteFileForce(path);
}

}  // namespace installer
