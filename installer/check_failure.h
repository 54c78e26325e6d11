// CheckFailure: what a failed system check hands back to the controller.
#pragma once

#include <string>

#include "installer/messages.h"

namespace installer {

// The controller stores `message` as errorMessage (its text in the run's
// language) and shows it; when `kind` is not empty it also stores it as
// errorKind and sends the error report that carries it. An empty `kind`
// leaves errorKind as it is and sends no report.
struct CheckFailure {
  MessageId message = MsgServerError;
  std::string kind;
};

inline bool operator==(const CheckFailure& a, const CheckFailure& b) {
  return a.message == b.message && a.kind == b.kind;
}

}  // namespace installer
