// Test support: a fresh folder under the temporary folder, removed with
// everything in it when the object goes out of scope, and whole-file reads
// and writes.
//
// Threads: a TestFolder is made and destroyed on one thread; the file
// helpers may run on any thread.
#pragma once

#include <string>

class TestFolder {
 public:
  TestFolder();
  ~TestFolder();
  TestFolder(const TestFolder&) = delete;
  TestFolder& operator=(const TestFolder&) = delete;

  const std::wstring& path() const { return path_; }
  std::wstring Child(const std::wstring& name) const {
    return path_ + L"\\" + name;
  }

 private:
  std::wstring path_;
};

// Test support: file contents in one call.
bool WriteTestFile(const std::wstring& path, const std::string& content);

std::string ReadTestFile(const std::wstring& path);

// Waits (up to 60 s) until the file holds at least `lines` CRLF-ended
// lines, as the stand-in programs write their records; its text then, or
// whatever it held when the time ran out.
std::string WaitForLines(const std::wstring& path, size_t lines);
