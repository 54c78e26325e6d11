#pragma once

#include <cstddef>
#include <string>

namespace installer {

// The lines of one extraction on standard output ("Extracting <name>",
// "totalsize:..", "ERROR ..."), collected and written in pieces.
//
// Standard output is unbuffered when it is a console or NUL, and the C
// library's formatted output then makes one system call per character
// (under Wine each one a round trip to the server): printed directly, the
// three short lines of an entry cost more than writing the file they
// describe. Collected, they cost one write every few hundred entries.
//
// One thread at a time (the extraction hands it to its file writer while
// that runs); not copyable.
class Diagnostics {
 public:
  Diagnostics() = default;
  // Flushes.
  ~Diagnostics();
  Diagnostics(const Diagnostics&) = delete;
  Diagnostics& operator=(const Diagnostics&) = delete;

  void Print(const char* text);
  void Print(const std::string& text) { Print(text.c_str()); }
  // printf-style; one line of at most 255 characters.
  __attribute__((format(__MINGW_PRINTF_FORMAT, 2, 3))) void Printf(
      const char* format, ...);

  // Writes what was collected (in one call) and flushes standard output.
  void Flush();

 private:
  static constexpr size_t kPiece = 16 << 10;
  std::string text_;
};

}  // namespace installer
