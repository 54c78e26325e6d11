// The dialogs of the installer in uikit_gallery (`--dialog KIND`): the quit
// and notice dialog in each of its modes and the agreement, built from the
// installer's own descriptions in the language the installer would choose.
//
// Threads: main thread only.
#pragma once

#include <string>

namespace gallery {

// Whether `kind` names a dialog: quit, notice, cancel, olddata, agreement.
bool IsDialogKind(const std::wstring& kind);

// Runs the installer's start-up settings (command line, language, default
// folders) and its log with debug on (lines also go to standard output),
// opens the dialog `kind` modally on a UI loop and prints, flushed at once:
//   opening KIND               the dialog is about to be made
//   shown                      the dialog is on screen and painted
//   window L T R B             its screen rectangle
//   content L T R B            the agreement's text window (agreement only)
//   visible ID L T R B         one per visible control, window coordinates
//   result N                   what RunModal returned
// `message` (when `has_message`) is the notice and old-data text; "\uXXXX"
// in it stands for that character (wine may not pass other text intact). GDI+
// must have been started. Before the dialog is made it prints "opening KIND"
// (the agreement's timers count from its creation, just after). Returns the
// exit code (0, or 1 when the dialog could not be made).
int RunDialog(const std::wstring& kind, bool has_message,
              const std::wstring& message);

}  // namespace gallery
