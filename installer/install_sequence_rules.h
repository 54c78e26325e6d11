// The decisions of the install sequence, as pure functions: what a close
// request does at each stage, the text of a failed extraction, whether the
// finishing steps wait for the resource pack, the install folder from the
// custom page and the server's folder name, the game id in the installer's
// file name, and the share of the progress bar the sequence owns.
//
// The controller (CWebGameWindowEx) calls them on the UI thread; every
// function here is pure and may run on any thread.
#pragma once

#include <string>

namespace installer {

// installStage.
enum InstallStage {
  StageIdle = 1,         // main or custom page shown
  StageDownloading = 2,  // the packs are downloading
  StageInstalling = 3,   // extraction and install steps
  StageComplete = 4,     // the complete page
};

// Where a close request came from: the window's close button (`id_close`)
// or the system Close command (WM_SYSCOMMAND SC_CLOSE, e.g. Alt+F4 or the
// taskbar menu).
enum class CloseSource { kCloseButton, kSystemClose };

enum class CloseAction {
  // Ask in quit mode; yes: CloseNow; no: re-check the downloads.
  kAskQuitThenCloseNow,
  // Ask in cancel-download mode; yes: cancel report, stop the transfers,
  // closing, WM_CLOSE; no: re-check the downloads.
  kAskCancelDownload,
  // Ask in quit mode; yes: stop the transfers, closing, and let the default
  // handling close the window (no cancel report); no: swallow the command
  // and re-check the downloads.
  kAskQuitThenDefaultClose,
  // No dialog: bring the window forward and shake it.
  kShake,
  // CloseNow at once.
  kCloseNow,
  // Swallow the command and post CloseNow to the UI loop.
  kPostCloseNow,
};

// The close request's action by stage and source:
//   stage   close button             system Close
//   1       kAskQuitThenCloseNow     kAskQuitThenDefaultClose
//   2       kAskCancelDownload       kAskQuitThenDefaultClose
//   3       kShake                   kShake
//   4       kCloseNow                kPostCloseNow
// A stage outside 1..4 never occurs; it is treated as stage 1.
CloseAction DecideCloseAction(int stage, CloseSource source);

// What an accepted close dialog does. The dialog runs a nested loop, and
// the package answer may arrive under it and begin the downloads: the
// choice is made by the stage when the dialog returned, not by the stage
// that opened it, so that a download begun under a quit dialog is cancelled
// and reported like any other.
enum class AcceptedQuit {
  // Stage 1, close button: CloseNow (nothing was downloaded).
  kCloseNow,
  // Stage 2 and later, close button: the download-cancel report, stop the
  // transfers, closing, WM_CLOSE.
  kCancelDownloadsThenClose,
  // System Close, any stage: stop the transfers, closing, and the default
  // handling closes the window; no cancel report.
  kStopTransfersThenDefaultClose,
};

// By the stage when the dialog returned:
//   close button: 1 (or outside 1..4) kCloseNow; 2, 3 and 4
//                 kCancelDownloadsThenClose
//   system Close: kStopTransfersThenDefaultClose at every stage
// (3 and 4 never follow a dialog: the window is disabled while one is
// open, which holds the extraction back.)
AcceptedQuit DecideAcceptedQuit(int stage_now, CloseSource source);

// A fatal error's notice (ShowFatalError), by what the window shows.
enum class FatalNotice {
  // A notice has been shown already: that one ends the program.
  kIgnore,
  // No dialog is open: the notice, then WM_CLOSE to the main window.
  kShowNow,
  // A dialog is open over the main window (agreement, quit, cancel
  // download, old data, FAT32 notice): it closes as declined, and the
  // notice shows alone once that dialog's loop has returned. One dialog at
  // a time: a notice nested over another dialog would leave two modal loops
  // whose order the user decides.
  kReplaceOpenDialog,
};

FatalNotice DecideFatalNotice(bool notice_shown, bool dialog_open);

// The extraction code of an install pack whose SHA-256 differs from the
// package answer's "fileSha256": nothing was extracted, and the pack is
// deleted like a damaged one.
constexpr int kExtractPackNotAuthentic = 20;

// The text shown when extraction failed with `code` (Extract7zInFolder):
// MsgCouldNotInstall for 11, MsgUncompressFailed for 1, otherwise
// MsgUncompressFailed directly followed by "errNo:" and the decimal code.
// `language` is messageLanguage.
std::wstring ExtractionFailureText(int code, int language);

enum class ResourcePackWait {
  kFinishWithoutPack,  // no resource pack, or it (or a preload) failed
  kApplyAndFinish,     // the pack is on disk: apply it, then finish
  kWaitAgain,          // still downloading: look again in 400 ms
};

// WaitForResourcePack's choice. `has_resource_pack`: the answer named one
// (rcDownloadUrl and rcFileSize both non-empty).
ResourcePackWait DecideResourcePackWait(bool has_resource_pack,
                                        bool rc_pack_failed,
                                        bool apk_download_failed,
                                        bool rc_pack_downloaded);

// Whether CheckDownloadsComplete starts the extraction now: the pack is
// complete, no modal dialog is open (the window is enabled) and the
// extraction has not been started in this run.
bool ShouldStartExtraction(bool pack_downloaded, bool window_enabled,
                           bool extraction_started);

// The install folder typed on the custom page: the text with one trailing
// backslash removed ("D:\Games\" gives "D:\Games"; "D:\Games\\" keeps one).
std::wstring CustomInstallFolder(const std::wstring& edit_text);

// The folder name used when the server sends none.
extern const wchar_t kDefaultProductFolderName[];  // "Qiv"

// CombineRealInstallPath: `folder` + "\" + `dir_name`, or `folder` + "\Qiv"
// when `dir_name` is empty.
std::wstring CombineInstallFolder(const std::wstring& folder,
                                  const std::wstring& dir_name);

// The folder below which each component of the install folder is checked
// for links (util::HasLinkBelow) before the elevated installer creates,
// writes or grants anything there: `default_root` when `install_dir` lies
// within it (the roaming application data, which its user controls; what
// is above it is the system's), else the root of `install_dir`'s volume
// ("C:", "\\server\share"). Both are full paths (util::FullPathOf),
// `default_root` without a trailing separator. Empty when `install_dir`
// names no volume (then no folder is usable).
std::wstring LinkCheckRoot(const std::wstring& install_dir,
                           const std::wstring& default_root);

// Whether the finishing steps grant the install folder to the users
// (util::GrantInstallFolderAccess): only a folder this installation
// created (it did not exist before the downloads began), or the folder of
// the previous installation being replaced. Any other folder that already
// existed (a server's "dirName" naming "Microsoft" under the application
// data, a custom folder with something in it) keeps its permissions: it
// was never ours to open.
bool ShouldGrantInstallFolder(bool existed_before, bool is_previous_install);

// The game id carried by the installer's file name ("1234_Qiv.exe" gives
// "1234"): the part before the first "_", when there is a "_" and that part
// is not empty and holds only the digits 0-9. Empty otherwise.
std::string GameIdFromFileName(const std::wstring& file_name);

// The progress bar. The download owns its first nine tenths; extraction
// done shows kExtractedProgress; the hypervisor step moves the bar towards
// kInstallProgressLimit.
constexpr float kDownloadShare = 0.9f;
constexpr float kExtractedProgress = 0.93f;
constexpr float kInstallProgressLimit = 0.995f;

// The bar value for a download fraction (taken within 0..1): 0.9 × it.
float DownloadBarValue(float fraction);

// A value reported during the hypervisor step: false when it is not shown
// (above 1.0, or not a number); otherwise true with *shown = the value
// clamped at kInstallProgressLimit.
bool InstallBarValue(float value, float* shown);

}  // namespace installer
