// The decisions of the download orchestration and the download folder's
// layout, as pure functions, and the two file operations that clean it up.
//
// The controller (CWebGameWindowEx) calls the pure functions on the UI
// thread; they may run on any thread. The file operations block and run on
// the file thread (or, as exit tasks, on the thread whose loop is being
// destroyed).
#pragma once

#include <windows.h>

#include <string>

namespace installer {

// downloadMode.
enum DownloadMode {
  kDownloadModeUnknown = 0,  // the range probe has not answered
  kDownloadModeSingle = 1,   // one stream
  kDownloadModeParts = 2,    // four ranged parts
};

struct ProbeDecision {
  int download_mode = kDownloadModeUnknown;
  // The announced size and the probe's length differ: MsgServerError, the
  // installer ends. download_mode stays unknown.
  bool fatal = false;
  // "-fileurl:" runs: the probe's length becomes fileSize.
  bool take_probe_length = false;
};

// The range probe's result (`probe_ok`: 206 with a length) against the
// package answer's `file_size` (decimal text, read as strtoul does):
//   probe  lengths       file-URL flag  result
//   ok     equal         any            parts
//   ok     differ        set            parts, size = probe length
//   ok     differ        not set        fatal (mode stays unknown)
//   failed any           any            single stream
ProbeDecision DecideProbeResult(bool probe_ok, DWORD content_length,
                                const std::string& file_size, bool file_url);

enum class SingleStreamFailure {
  kDiskFull,  // the file's size could not be reserved: notice, then close
  kRetry,     // anything else: the whole pack again into a new file after
              // the retry rule's delay (net/retry_rule.h)
};

// What a failed single-stream download with fetch error `error_code` leads
// to: kDiskFull for kErrorReserveFailed (1), kRetry for every other code.
SingleStreamFailure DecideSingleStreamFailure(DWORD error_code);

// The file of a single-stream retry: the folder of `old_path` (up to and
// including its last "\" or "/") + "QivPackZip" + `now` in decimal. When
// `old_path` is itself a retry's file of that second or later (retries can
// come less than a second apart), the number is one more than its own, so
// that the new file never takes the name of the failed one, which is still
// to be deleted.
std::wstring RetryPackPath(const std::wstring& old_path, long long now);

// The download folder's layout under the Local AppData folder.
struct DownloadPaths {
  std::wstring download_folder;    // local + "\QivInsPackFileder\"
  std::wstring install_pack_path;  // download_folder + "QivInsPack" + t1
  std::wstring rc_pack_path;       // download_folder + "rcpack" + (t2 + 1)
  std::wstring apk_folder;         // download_folder + "apkpack\"
  std::wstring manager_data_dir;   // local + "\Stagehand\"
};
DownloadPaths MakeDownloadPaths(const std::wstring& local_appdata,
                                long long first_time, long long second_time);

// The layout of MakeDownloadPaths with the pack files moved below
// `fresh_root` (its download folder is `fresh_root` + "\QivInsPackFileder\",
// the rest follows it); the manager's data folder stays. For a pack folder
// that passes a link: the elevated installer never writes through one.
DownloadPaths MoveDownloadFolder(const DownloadPaths& paths,
                                 const std::wstring& fresh_root,
                                 long long first_time, long long second_time);

// The marker a path must contain for DeletePackFiles to delete it.
extern const wchar_t kPackFolderMarker[];  // "QivInsPackFileder\"

// File thread or exit task: deletes `path` when it is not empty and lies in
// the pack folder (contains kPackFolderMarker), then the whole
// `download_folder` tree (when not empty).
void DeletePackFiles(const std::wstring& path,
                     const std::wstring& download_folder);

// File thread: after a failed single-stream download, waits `delay_ms` and
// deletes the failed file only (when it lies in the pack folder). The
// download folder stays, with the resource pack downloading beside it and
// the folder the retry writes its new file into.
void DeleteFailedPackFile(const std::wstring& path, DWORD delay_ms);

}  // namespace installer
