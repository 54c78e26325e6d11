// Extraction benchmark: unpacks a 7z archive (the install pack) or, with
// --zip, a ZIP archive (the resource pack) into a folder and reports what it
// measured. On standard error: the throughput, for 7z the time of each
// phase of the extraction, the extractor's own peak allocation and the
// process's peak working set and private bytes. On standard output, as its
// last line, the summary the benchmark scripts read:
//
//   code=N files=N bytes=N seconds=S MBps=M cpu=C decode_cpu=D
//
// (code: the 7z result code, or the last ZIP error; files and bytes: what
// the destination holds afterwards; MBps: 10^6 bytes a second; cpu: the
// processor seconds of the whole process, decode_cpu: those of the
// decoding (calling) thread, which a loaded machine stretches far less than
// the wall time; neither counts the work of Wine's server.)
//
//   extract_bench.exe <archive> <empty destination folder> [--whole-blocks]
//                     [--inline-writes] [--zip]
//
// With --whole-blocks a 7z pack is unpacked the old way (each block whole in
// memory), with --inline-writes its files are written on the decoding
// thread, one after the other (not beside the decoding), for comparison.
// tools/extract_bench.sh measures one large solid block;
// tools/extract_speed.py compares many small files, a large file and the
// ZIP extractor with 7zz.

#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <psapi.h>

#include <cstdint>
#include <cstdio>
#include <cwchar>
#include <string>

#include "installer/extract_7z.h"
#include "installer/util/file_util.h"
#include "installer/util/zip_extractor.h"

namespace {

double MiB(uint64_t bytes) { return static_cast<double>(bytes) / (1 << 20); }

double Seconds(const FILETIME& t) {
  return static_cast<double>((static_cast<uint64_t>(t.dwHighDateTime) << 32) |
                             t.dwLowDateTime) /
         1e7;
}

// User plus kernel seconds of this process and of this thread so far; 0
// when they cannot be read.
double ProcessCpu() {
  FILETIME created, exited, kernel, user;
  return GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user)
             ? Seconds(kernel) + Seconds(user)
             : 0.0;
}

double ThreadCpu() {
  FILETIME created, exited, kernel, user;
  return GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user)
             ? Seconds(kernel) + Seconds(user)
             : 0.0;
}

struct TreeSize {
  uint64_t files = 0;
  uint64_t bytes = 0;
};

TreeSize SizeOfTree(const std::wstring& folder) {
  TreeSize size;
  util::WalkFolderTree(folder, [&size](const util::FolderTreeEntry& entry) {
    if (!entry.is_folder) {
      ++size.files;
      size.bytes += entry.size;
    }
    return true;
  });
  return size;
}

// Sends standard output to NUL while it lives (the extractor's progress
// lines would swamp the figures), and restores it afterwards.
class QuietStdout {
 public:
  QuietStdout() {
    std::fflush(stdout);
    saved_ = _dup(1);
    int nul = _wopen(L"NUL", _O_WRONLY);
    if (saved_ >= 0 && nul >= 0) _dup2(nul, 1);
    if (nul >= 0) _close(nul);
  }
  ~QuietStdout() {
    std::fflush(stdout);
    if (saved_ >= 0) {
      _dup2(saved_, 1);
      _close(saved_);
    }
  }
  QuietStdout(const QuietStdout&) = delete;
  QuietStdout& operator=(const QuietStdout&) = delete;

 private:
  int saved_;
};

void PrintPhases(const installer::Extract7zStats& stats, double seconds) {
  const installer::Extract7zPhaseSeconds& p = stats.phases;
  const double per_file = stats.files ? 1e3 / stats.files : 0.0;
  std::fprintf(
      stderr,
      "decoding thread (s): decode=%.3f entries=%.3f large_files=%.3f "
      "wait=%.3f other=%.3f\n"
      "file writer (s): create=%.3f write=%.3f finish=%.3f folders=%.3f "
      "diagnostics=%.3f idle=%.3f\n"
      "per file (ms): create=%.3f write=%.3f finish=%.3f\n",
      p.decode, p.entries, p.large_files, p.wait,
      seconds - p.decode - p.entries - p.large_files - p.wait, p.create,
      p.write, p.finish, p.folders, p.diagnostics, p.idle, p.create * per_file,
      p.write * per_file, p.finish * per_file);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 3) {
    std::fprintf(stderr,
                 "usage: extract_bench <archive> <destination> "
                 "[--whole-blocks] [--inline-writes] [--zip]\n");
    return 2;
  }
  installer::Extract7zOptions options;
  bool zip = false;
  for (int i = 3; i < argc; ++i) {
    if (std::wcscmp(argv[i], L"--whole-blocks") == 0) {
      options.whole_blocks = true;
    } else if (std::wcscmp(argv[i], L"--inline-writes") == 0) {
      options.inline_writes = true;
    } else if (std::wcscmp(argv[i], L"--zip") == 0) {
      zip = true;
    } else {
      std::fprintf(stderr, "extract_bench: unknown option %ls\n", argv[i]);
      return 2;
    }
  }
  CreateDirectoryW(argv[2], nullptr);

  LARGE_INTEGER freq, start, end;
  QueryPerformanceFrequency(&freq);
  installer::Extract7zStats stats;
  int code = 0;
  double cpu_before = 0;
  double decode_cpu_before = 0;
  {
    QuietStdout quiet;
    cpu_before = ProcessCpu();
    decode_cpu_before = ThreadCpu();
    QueryPerformanceCounter(&start);
    if (zip) {
      util::ExtractZipToFolder(argv[1], argv[2]);
      code = static_cast<int>(util::GetLastZipError());
    } else {
      code = installer::Extract7z(argv[1], argv[2], options, &stats);
    }
    QueryPerformanceCounter(&end);
  }

  const double seconds = static_cast<double>(end.QuadPart - start.QuadPart) /
                         static_cast<double>(freq.QuadPart);
  const double cpu = ProcessCpu() - cpu_before;
  const double decode_cpu = ThreadCpu() - decode_cpu_before;
  const TreeSize tree = SizeOfTree(argv[2]);
  const double mbps =
      seconds > 0 ? static_cast<double>(tree.bytes) / seconds / 1e6 : 0.0;
  PROCESS_MEMORY_COUNTERS counters = {};
  counters.cb = sizeof(counters);
  GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters));
  const char* mode = zip                     ? "zip"
                     : options.whole_blocks  ? "whole-blocks"
                     : options.inline_writes ? "streamed, inline writes"
                                             : "streamed";
  std::fprintf(stderr,
               "mode=%s code=%d unpacked=%.1f MiB time=%.2f s speed=%.1f "
               "MB/s\n",
               mode, code, MiB(tree.bytes), seconds, mbps);
  if (!zip) {
    std::fprintf(stderr,
                 "blocks streamed=%u whole=%u extractor_peak=%.2f MiB "
                 "written by the decoding thread: %u files, %.1f MiB\n",
                 stats.blocks_streamed, stats.blocks_whole,
                 MiB(stats.peak_memory), stats.own_files, MiB(stats.own_bytes));
    PrintPhases(stats, seconds);
  }
  std::fprintf(stderr, "processor (s): process=%.3f decoding thread=%.3f\n",
               cpu, decode_cpu);
  std::fprintf(stderr, "peak_working_set=%.1f MiB peak_private=%.1f MiB\n",
               MiB(counters.PeakWorkingSetSize),
               MiB(counters.PeakPagefileUsage));
  std::printf(
      "code=%d files=%llu bytes=%llu seconds=%.3f MBps=%.1f cpu=%.3f "
      "decode_cpu=%.3f\n",
      code, static_cast<unsigned long long>(tree.files),
      static_cast<unsigned long long>(tree.bytes), seconds, mbps, cpu,
      decode_cpu);
  std::fflush(stdout);
  return code == 0 ? 0 : 1;
}
