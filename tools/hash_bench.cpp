// SHA-256 benchmark: writes a file of pseudo-random bytes into the
// temporary folder, hashes it with util::Sha256OfFile (as the installer
// hashes a downloaded pack) a few times at each chunk size, prints one line
// per run and deletes the file.
//
//   hash_bench.exe [--mib N] [--runs N] [--chunk-kib K]...
//
// Defaults: 512 MiB, 3 runs, chunks of 1024 KiB (the installer's); each
// --chunk-kib adds a chunk size. Output lines:
//
//   sha256: N MiB in S s = R MiB/s (chunk K KiB, run I)
//
// The first run reads the file from the system cache as the later ones do
// (it was just written); the figure is the hash's, not the disk's.

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

#include "base/scoped_handle.h"
#include "installer/util/sha256.h"

namespace {

bool WriteBenchFile(HANDLE file, uint64_t bytes) {
  std::vector<uint32_t> block(256 * 1024);  // 1 MiB
  uint32_t state = 2463534242u;
  for (uint64_t done = 0; done < bytes;) {
    for (uint32_t& word : block) {  // xorshift: no pattern a hash could skip
      state ^= state << 13;
      state ^= state >> 17;
      state ^= state << 5;
      word = state;
    }
    DWORD piece = static_cast<DWORD>(
        bytes - done < block.size() * 4 ? bytes - done : block.size() * 4);
    DWORD written = 0;
    if (!WriteFile(file, block.data(), piece, &written, nullptr) ||
        written != piece)
      return false;
    done += piece;
  }
  return true;
}

double Seconds(const LARGE_INTEGER& from, const LARGE_INTEGER& to) {
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  return static_cast<double>(to.QuadPart - from.QuadPart) /
         static_cast<double>(frequency.QuadPart);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  unsigned mib = 512, runs = 3;
  std::vector<size_t> chunks;
  for (int i = 1; i + 1 < argc; i += 2) {
    const unsigned value =
        static_cast<unsigned>(wcstoul(argv[i + 1], nullptr, 10));
    if (wcscmp(argv[i], L"--mib") == 0 && value > 0) {
      mib = value;
    } else if (wcscmp(argv[i], L"--runs") == 0 && value > 0) {
      runs = value;
    } else if (wcscmp(argv[i], L"--chunk-kib") == 0 && value > 0) {
      chunks.push_back(size_t{value} * 1024);
    } else {
      fwprintf(stderr,
               L"usage: hash_bench [--mib N] [--runs N] [--chunk-kib K]...\n");
      return 2;
    }
  }
  if (chunks.empty()) chunks.push_back(util::kHashChunkBytes);

  wchar_t folder[MAX_PATH];
  wchar_t path[MAX_PATH];
  if (!GetTempPathW(MAX_PATH, folder) ||
      !GetTempFileNameW(folder, L"qhb", 0, path)) {
    fwprintf(stderr, L"hash_bench: no temporary file (error %lu)\n",
             GetLastError());
    return 1;
  }
  int code = 0;
  {
    base::ScopedKernelHandle file(
        CreateFileW(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ,
                    nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY, nullptr));
    const uint64_t bytes = uint64_t{mib} << 20;
    if (!file.valid() || !WriteBenchFile(file.get(), bytes)) {
      fwprintf(stderr, L"hash_bench: cannot write %ls (error %lu)\n", path,
               GetLastError());
      code = 1;
    }
    for (size_t chunk : chunks) {
      for (unsigned run = 1; code == 0 && run <= runs; ++run) {
        LARGE_INTEGER start, end;
        QueryPerformanceCounter(&start);
        util::FileHash hash = util::Sha256OfFile(file.get(), nullptr, chunk);
        QueryPerformanceCounter(&end);
        if (hash.status != util::HashStatus::kOk || hash.bytes != bytes) {
          fwprintf(stderr, L"hash_bench: %hs\n",
                   util::HashStatusText(hash.status));
          code = 1;
          break;
        }
        const double seconds = Seconds(start, end);
        wprintf(
            L"sha256: %u MiB in %.2f s = %.1f MiB/s (chunk %u KiB, run %u)\n",
            mib, seconds, seconds > 0 ? mib / seconds : 0.0,
            static_cast<unsigned>(chunk / 1024), run);
        fflush(stdout);
      }
    }
  }
  DeleteFileW(path);
  return code;
}
