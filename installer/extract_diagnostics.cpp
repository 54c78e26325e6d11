/*
 * Appends printed text to one string and writes it to standard output in a single call once it
 * reaches kPiece bytes, on Flush, or on destruction.
 */
#include "installer/extract_diagnostics.h"

#include <cstdarg>
#include <cstdio>

namespace installer {

Diagnostics::~Diagnostics() { Flush(); }

void Diagnostics::Print(const char* text) {
  text_ += text;
  if (text_.size() >= kPiece) Flush();
}

void Diagnostics::Printf(const char* format, ...) {
  char line[256];
  va_list args;
  va_start(args, format);
  int n = std::vsnprintf(line, sizeof(line), format, args);
  va_end(args);
  // Longer lines are printed cut short; empty output and formatting errors print nothing.
  if (n > 0) Print(line);
}

void Diagnostics::Flush() {
  if (!text_.empty()) std::fwrite(text_.data(), 1, text_.size(), stdout);
  std::fflush(stdout);
  text_.clear();
}

}  // namespace installer
