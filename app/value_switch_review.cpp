/*
 * Opens the optional "-log:" copy file before logging starts. After logging starts, it logs the
 * refused switches and decides whether an unattended run may start. A failed open is kept in
 * log_refusal_, so that Review can log it once the log exists and can use it as the refusal
 * reason.
 */
#include "app/value_switch_review.h"

#include <memory>

#include "installer/account_plan.h"
#include "installer/unattended_rules.h"
#include "installer/util/append_file.h"
#include "installer/util/string_conv.h"
#include "settings/global.h"
#include "simlog/log.h"
#include "simlog/log_assist.h"

namespace app {

void ValueSwitchReview::OpenLogCopy() {
  const std::wstring& path = CGlobal::switches().log_path;
  // With no "-log:" switch there is no copy, and log_refusal_ stays empty.
  if (path.empty()) return;
  auto file = std::make_unique<util::AppendFile>();
  DWORD error = ERROR_SUCCESS;
  const util::AppendRefusal refusal = file->Open(path, &error);
  if (refusal != util::AppendRefusal::kNone) {
    log_refusal_ = "-log: " + util::WideToAnsi(path) +
                   " refused: " + util::AppendRefusalText(refusal) +
                   " (error " + std::to_string(error) + ")";
    return;
  }
  // Ownership of the file passes to the logger only on success; on refusal the unique_ptr frees it
  // when this function returns.
  simlog::LogAssist::Instance()->SetCopyFile(std::move(file));
}

std::string ValueSwitchReview::Review() const {
  const settings::ValueSwitches& switches = CGlobal::switches();
  if (!log_refusal_.empty()) QIV_LOG(true, "%s", log_refusal_.c_str());
  if (!switches.silent) {
    for (const std::string& name : switches.unusable)
      QIV_LOG(true, "value switch %s left out: unusable value", name.c_str());
    return std::string();
  }
  const installer::AccountKind account = installer::CurrentAccountKind();
  std::string reason = installer::RefuseUnattendedStart(
      switches, installer::PlanForAccount(account, true));
  // A refused log file blocks an unattended start only when the unattended rules found no other
  // reason.
  if (reason.empty() && !log_refusal_.empty()) reason = log_refusal_;
  if (!reason.empty())
    QIV_LOG(true, "unattended run not started (%s account): %s",
            installer::AccountKindName(account), reason.c_str());
  return reason;
}

}  // namespace app
