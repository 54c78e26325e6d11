/*
 * Implements the installer's sequence decisions as free functions that read only their arguments,
 * MessageText and util::IsPathWithin. There is no shared state. The close handlers use
 * DecideCloseAction and DecideAcceptedQuit, the fatal path uses DecideFatalNotice, and the
 * remaining helpers turn raw inputs into strings, flags and bar values.
 */
#include "installer/install_sequence_rules.h"

#include <cwchar>

#include "installer/messages.h"
#include "installer/util/path_confinement.h"

namespace installer {

const wchar_t kDefaultProductFolderName[] = L"Qiv";

// Stage 3 ignores the source. Stage 1, like any value outside 1..4, falls into the default branch:
// stage 7 with the close button gives kAskQuitThenCloseNow.
CloseAction DecideCloseAction(int stage, CloseSource source) {
  const bool button = source == CloseSource::kCloseButton;
  switch (stage) {
    case StageDownloading:
      return button ? CloseAction::kAskCancelDownload
                    : CloseAction::kAskQuitThenDefaultClose;
    case StageInstalling:
      return CloseAction::kShake;
    case StageComplete:
      return button ? CloseAction::kCloseNow : CloseAction::kPostCloseNow;
    case StageIdle:
    default:
      return button ? CloseAction::kAskQuitThenCloseNow
                    : CloseAction::kAskQuitThenDefaultClose;
  }
}

AcceptedQuit DecideAcceptedQuit(int stage_now, CloseSource source) {
  // Tested before the stage, so a system Close gives the same answer at every stage.
  if (source == CloseSource::kSystemClose)
    return AcceptedQuit::kStopTransfersThenDefaultClose;
  switch (stage_now) {
    case StageDownloading:
    case StageInstalling:
    case StageComplete:
      return AcceptedQuit::kCancelDownloadsThenClose;
    case StageIdle:
    default:
      return AcceptedQuit::kCloseNow;
  }
}

FatalNotice DecideFatalNotice(bool notice_shown, bool dialog_open) {
  if (notice_shown) return FatalNotice::kIgnore;
  return dialog_open ? FatalNotice::kReplaceOpenDialog : FatalNotice::kShowNow;
}

std::wstring ExtractionFailureText(int code, int language) {
  // Code 11 has its own message with no number, and code 1 shows the plain text. Any other code
  // gets "errNo:" plus its decimal value, e.g. 16 gives the text followed by "errNo:16".
  if (code == 11) return MessageText(MsgCouldNotInstall, language);
  std::wstring text = MessageText(MsgUncompressFailed, language);
  if (code == 1) return text;
  wchar_t number[16];
  // The count is in wide characters (16). The longest int, "-2147483648", needs 11 of them plus
  // the terminator.
  std::swprintf(number, sizeof(number) / sizeof(number[0]), L"%d", code);
  return text + L"errNo:" + number;
}

ResourcePackWait DecideResourcePackWait(bool has_resource_pack,
                                        bool rc_pack_failed,
                                        bool apk_download_failed,
                                        bool rc_pack_downloaded) {
  // The failure flags win over `rc_pack_downloaded`: a failed pack finishes without it even when
  // it reports as downloaded.
  if (!has_resource_pack || rc_pack_failed || apk_download_failed)
    return ResourcePackWait::kFinishWithoutPack;
  return rc_pack_downloaded ? ResourcePackWait::kApplyAndFinish
                            : ResourcePackWait::kWaitAgain;
}

bool ShouldStartExtraction(bool pack_downloaded, bool window_enabled,
                           bool extraction_started) {
  return pack_downloaded && window_enabled && !extraction_started;
}

std::wstring CustomInstallFolder(const std::wstring& edit_text) {
  std::wstring folder = edit_text;
  // Only one backslash goes, so "D:\" becomes "D:" and CombineInstallFolder then yields "D:\Qiv".
  if (!folder.empty() && folder.back() == L'\\') folder.pop_back();
  return folder;
}

std::wstring CombineInstallFolder(const std::wstring& folder,
                                  const std::wstring& dir_name) {
  return folder + L"\\" +
         (dir_name.empty() ? std::wstring(kDefaultProductFolderName)
                           : dir_name);
}

std::string GameIdFromFileName(const std::wstring& file_name) {
  const size_t underscore = file_name.find(L'_');
  if (underscore == std::wstring::npos || underscore == 0) return {};
  std::string id;
  for (size_t i = 0; i < underscore; ++i) {
    const wchar_t c = file_name[i];
    // Compares against ASCII '0'..'9', so any other character rejects the whole id. For example,
    // "12a4_x.exe" gives an empty id.
    if (c < L'0' || c > L'9') return {};
    id.push_back(static_cast<char>(c));
  }
  return id;
}

float DownloadBarValue(float fraction) {
  // Written as !(x > 0) because every comparison with NaN is false, so NaN, zero and negatives all
  // become 0. Example: 0.5 gives 0.9 × 0.5 = 0.45.
  if (!(fraction > 0.0f)) fraction = 0.0f;  // also NaN
  if (fraction > 1.0f) fraction = 1.0f;
  return kDownloadShare * fraction;
}

bool InstallBarValue(float value, float* shown) {
  // The negated test also rejects NaN. Example: 0.999 passes and is clamped to 0.995.
  if (!(value <= 1.0f)) return false;  // above 1.0 or NaN
  *shown = value > kInstallProgressLimit ? kInstallProgressLimit : value;
  return true;
}

std::wstring LinkCheckRoot(const std::wstring& install_dir,
                           const std::wstring& default_root) {
  // The strict length check sends the default root itself to the drive branch: "...\Roaming" gives
  // "C:", not the root.
  if (!default_root.empty() && install_dir.size() > default_root.size() &&
      util::IsPathWithin(install_dir, default_root))
    return default_root;
  // Returns the first two characters as typed, so "d:\Qiv" gives "d:".
  if (install_dir.size() >= 2 && install_dir[1] == L':' &&
      ((install_dir[0] >= L'A' && install_dir[0] <= L'Z') ||
       (install_dir[0] >= L'a' && install_dir[0] <= L'z')))
    return install_dir.substr(0, 2);
  if (install_dir.compare(0, 2, L"\\\\") == 0) {
    const size_t server_end = install_dir.find(L'\\', 2);
    // npos means "\\server" with no share, and 2 means an empty server name as in "\\\share"; both
    // give an empty result.
    if (server_end == std::wstring::npos || server_end == 2)
      return std::wstring();
    const size_t share_end = install_dir.find(L'\\', server_end + 1);
    if (share_end == server_end + 1) return std::wstring();
    // When no backslash follows the share, share_end is npos and substr returns the whole string,
    // so "\\server\share" returns itself.
    return install_dir.substr(0, share_end);
  }
  return std::wstring();
}

bool ShouldGrantInstallFolder(bool existed_before, bool is_previous_install) {
  return !existed_before || is_previous_install;
}

}  // namespace installer
