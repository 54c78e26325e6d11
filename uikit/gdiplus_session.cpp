#include "uikit/gdiplus_session.h"

#include "base/lock.h"
#include "uikit/gdiplus_include.h"

namespace uikit {

namespace {

// The count, the token and their lock. Built on first use (thread-safe
// static initialisation) and never destroyed, so a user that leaves during
// process exit still finds the lock.
struct SessionState {
  base::Lock lock;
  int users = 0;
  ULONG_PTR token = 0;
};

SessionState& State() {
  static SessionState* state = new SessionState();
  return *state;
}

}  // namespace

bool GdiplusSession::AddUser() {
  SessionState& state = State();
  base::AutoLock hold(state.lock);
  if (state.users == 0) {
    Gdiplus::GdiplusStartupInput input;  // version 1, background thread on
    ULONG_PTR token = 0;
    if (Gdiplus::GdiplusStartup(&token, &input, nullptr) != Gdiplus::Ok)
      return false;
    state.token = token;
  }
  ++state.users;
  return true;
}

void GdiplusSession::RemoveUser() {
  SessionState& state = State();
  base::AutoLock hold(state.lock);
  if (state.users == 0) return;
  if (--state.users == 0) {
    Gdiplus::GdiplusShutdown(state.token);
    state.token = 0;
  }
}

int GdiplusSession::user_count() {
  SessionState& state = State();
  base::AutoLock hold(state.lock);
  return state.users;
}

}  // namespace uikit
