/*
 * Answers the dialog's pure questions: which controls a mode leaves visible, which description a
 * language gets, and the backup tool's command line. Each mode's visible ids are a null-terminated
 * array, reached through kVisibleSets by the mode's value.
 */
#include "UI/update_dialog_rules.h"

#include <cstring>

namespace ui {

namespace {

constexpr size_t kMaxCommandLine = 260;

// The visible set of each mode, indexed by the mode's value.
const wchar_t* const kQuitSet[] = {L"id_btn_close", L"id_static_tip1",
                                   L"id_btn_ok", L"id_btn_cancal", nullptr};
const wchar_t* const kNoticeSet[] = {L"id_static_tip2", L"id_btn_quit",
                                     nullptr};
const wchar_t* const kCancelSet[] = {L"id_btn_close",   L"id_static_tip3",
                                     L"id_static_tip4", L"id_btn_ok",
                                     L"id_btn_cancal",  nullptr};
const wchar_t* const kOldDataSet[] = {
    L"id_btn_close",   L"id_static_tip2", L"id_btn_backup", L"id_btn_yes",
    L"id_static_tip5", L"id_link_help",   nullptr};
// The order must follow DialogMode's values 0 to 3, because ControlVisibleInMode indexes this
// array by mode.
const wchar_t* const* const kVisibleSets[] = {kQuitSet, kNoticeSet, kCancelSet,
                                              kOldDataSet};

}  // namespace

const wchar_t* const kUpdateDialogControls[] = {
    L"id_btn_close",   L"id_static_tip1", L"id_static_tip3", L"id_static_tip4",
    L"id_btn_ok",      L"id_btn_cancal",  L"id_btn_backup",  L"id_btn_yes",
    L"id_static_tip5", L"id_link_help",   L"id_static_tip2", L"id_link_backup",
    L"id_btn_quit"};
const size_t kUpdateDialogControlCount =
    sizeof(kUpdateDialogControls) / sizeof(kUpdateDialogControls[0]);

bool ControlVisibleInMode(int mode, const std::wstring& id) {
  // Guards the index into kVisibleSets, so a mode of -1 or 4 hides every control instead of
  // reading outside the array.
  if (mode < ModeQuit || mode > ModeOldData) return false;
  for (const wchar_t* const* entry = kVisibleSets[mode]; *entry != nullptr;
       ++entry) {
    // Compares whole strings, so an id with one extra trailing character does not match.
    if (id == *entry) return true;
  }
  return false;
}

const wchar_t* UpdateDialogDescription(int language_index) {
  return language_index == 0 ? L"UICANNOTDOWN" : L"ENGUICANNOTDOWN";
}

std::wstring BackupToolCommandLine(const std::wstring& install_dir) {
  if (install_dir.empty()) return std::wstring();
  const std::wstring line =
      L"\"" + install_dir + L"\\qiv\\bin\\Stagehand.exe" + L"\"";
  // The limit counts the quotes: a 236-character folder plus 22 characters for the tail plus 2
  // quotes is 260 and passes, while one more character returns empty.
  if (line.size() > kMaxCommandLine) return std::wstring();
  return line;
}

}  // namespace ui
