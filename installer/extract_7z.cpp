#include "installer/extract_7z.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <new>
#include <set>
#include <string>

#include "7z.h"
#include "7zCrc.h"
#include "7zFile.h"
#include "base/scoped_handle.h"
#include "installer/extract_allocator.h"
#include "installer/extract_diagnostics.h"
#include "installer/extract_folder_stream.h"
#include "installer/extract_phase_clock.h"
#include "installer/extract_writer.h"
#include "installer/util/file_util.h"
#include "installer/util/path_confinement.h"

namespace installer {

namespace {

// An output path must fit 500 wide characters including the terminator.
constexpr size_t kMaxOutputPath = 500;
// The most bytes handed to the writer (or written) at once.
constexpr size_t kReadPiece = 1 << 18;
constexpr size_t kLookBufferSize = 1 << 16;
// The attribute bits a file may take from the archive (7-Zip puts Unix mode
// bits and a marker above them, which SetFileAttributesW refuses).
constexpr DWORD kSettableAttributes =
    FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
    FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NORMAL | FILE_ATTRIBUTE_TEMPORARY |
    FILE_ATTRIBUTE_OFFLINE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
constexpr int kCannotWrite = 11;  // SZ_ERROR_FAIL: output file trouble

// "Extracting <name>" in the console's code page; false when the name
// cannot be converted.
bool EntryLine(const wchar_t* name, std::string* line) {
  int size =
      WideCharToMultiByte(CP_OEMCP, 0, name, -1, nullptr, 0, "_", nullptr);
  if (size <= 0) return false;
  std::string oem(static_cast<size_t>(size), '\0');
  if (WideCharToMultiByte(CP_OEMCP, 0, name, -1, &oem[0], size, "_", nullptr) !=
      size)
    return false;
  oem.resize(static_cast<size_t>(size - 1));
  *line = "Extracting " + oem;
  return true;
}

void PrintResult(Diagnostics* out, int res, UInt64 done) {
  out->Printf("num %ld\n", static_cast<long>(static_cast<UInt32>(done)));
  if (res == SZ_OK) {
    out->Print("\nEverything is Ok\n");
  } else {
    if (res == SZ_ERROR_UNSUPPORTED)
      out->Printf("\nERROR: %s\n", "decoder doesn't support this archive");
    else if (res == SZ_ERROR_MEM)
      out->Printf("\nERROR: %s\n", "can not allocate memory");
    else if (res == SZ_ERROR_CRC)
      out->Printf("\nERROR: %s\n", "CRC error");
    else
      out->Printf("\nERROR #%d\n", res);
    out->Printf("num %ld\n", static_cast<long>(static_cast<UInt32>(done)));
  }
  out->Flush();
}

void InitCrcTable() {
  static const bool ready = (CrcGenerateTable(), true);
  (void)ready;
}

using Phases = Extract7zPhaseSeconds;

// One run of the extractor over one archive: this class decodes, its
// ExtractWriter writes the files. File thread; owns every resource of the
// run.
class Extraction7z {
 public:
  Extraction7z(const Extract7zOptions& options, Extract7zStats* stats)
      : options_(options),
        stats_(stats),
        alloc_(options.memory_limit),
        clock_(stats ? &stats->phases : nullptr),
        look_buffer_(&alloc_),
        name_buffer_(&alloc_),
        chunk_(&alloc_) {
    SzArEx_Init(&db_);
  }

  ~Extraction7z() {
    const size_t commands = writer_ ? writer_->peak_command_bytes() : 0;
    writer_.reset();
    SzArEx_Free(&db_, alloc_.sz());
    if (stats_) stats_->peak_memory = alloc_.peak() + commands;
  }

  int Run(const std::wstring& archive_path, const std::wstring& dest_dir);

 private:
  int OpenArchive();
  int ExtractEntries();
  int ExtractEntry(UInt32 index);
  int ExtractFile(UInt32 index, const std::string& line,
                  const std::wstring& path);
  int ExtractOwnFile(UInt32 index, const std::string& line,
                     const std::wstring& path, DWORD attributes, UInt64 size,
                     const std::string& created);
  int DecodeData(UInt32 index, HANDLE own_file, bool* write_failed);

  const Extract7zOptions& options_;
  Extract7zStats* stats_;
  ExtractAllocator alloc_;
  PhaseClock clock_;
  Diagnostics out_;    // the writer's while it runs
  std::wstring dest_;  // absolute, without a trailing "\"
  base::ScopedKernelHandle archive_;
  CFileInStream file_stream_;
  CLookToRead2 look_;
  ExtractBuffer look_buffer_;
  ExtractBuffer name_buffer_;
  CSzArEx db_;
  std::unique_ptr<FolderStream> folder_;   // once the archive is open
  std::unique_ptr<ExtractWriter> writer_;  // once the archive is open
  UInt64 total_ = 0;
  UInt64 done_ = 0;           // bytes of the files begun
  uint32_t files_begun_ = 0;  // files handed to the writer
  ExtractBuffer chunk_;       // the bytes of a file written here
  // Folders below dest_ created (or found) for the files written here.
  std::set<std::wstring> folders_;
};

int Extraction7z::Run(const std::wstring& archive_path,
                      const std::wstring& dest_dir) {
  dest_ = util::WithoutTrailingSeparators(util::FullPathOf(dest_dir));
  if (dest_.empty() || !util::IsExistingFolder(dest_)) {
    out_.Print("Install path not existed\n");
    return SZ_ERROR_MEM;
  }
  if (!util::PathExists(archive_path)) {
    out_.Print("Source path not existed\n");
    return SZ_ERROR_MEM;
  }
  archive_.Reset(CreateFileW(archive_path.c_str(), GENERIC_READ,
                             FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!archive_.valid()) {
    out_.Print("can not open input file");
    return SZ_ERROR_DATA;
  }
  int res = OpenArchive();
  UInt64 done = 0;
  if (res == SZ_OK) {
    res = ExtractEntries();
    done = writer_->done();
  }
  if (folder_) folder_->Close();
  PrintResult(&out_, res, done);
  return res;
}

int Extraction7z::OpenArchive() {
  InitCrcTable();
  FileInStream_CreateVTable(&file_stream_);
  file_stream_.file.handle = archive_.get();
  file_stream_.wres = 0;
  if (!look_buffer_.Allocate(kLookBufferSize)) return SZ_ERROR_MEM;
  LookToRead2_CreateVTable(&look_, False);
  look_.buf = look_buffer_.data();
  look_.bufSize = look_buffer_.size();
  look_.realStream = &file_stream_.vt;
  LookToRead2_INIT(&look_);
  folder_.reset(new (std::nothrow)
                    FolderStream(&alloc_, archive_.get(), &look_.vt));
  writer_.reset(new (std::nothrow) ExtractWriter(
      &alloc_, dest_, &out_, &clock_, stats_ ? &stats_->phases : nullptr));
  if (!folder_ || !writer_) return SZ_ERROR_MEM;
  return SzArEx_Open(&db_, &look_.vt, alloc_.sz(), alloc_.sz());
}

// Every entry in order, until the first failure of the decoding side or of
// the writer. The result is the one a one-thread extraction gives: the
// writer's when it failed on a file the decoding side had reached.
int Extraction7z::ExtractEntries() {
  int res = writer_->Start(!options_.inline_writes);
  if (res != SZ_OK) return res;
  for (UInt32 i = 0; i < db_.NumFiles; ++i)
    total_ += SzArEx_GetFileSize(&db_, i);
  for (UInt32 i = 0; i < db_.NumFiles && res == SZ_OK; ++i) {
    res = writer_->failed() ? writer_->failure() : ExtractEntry(i);
  }
  clock_.Enter(nullptr);
  const int written = writer_->Finish();
  if (written != SZ_OK &&
      (res == SZ_OK || writer_->failed_file() <= files_begun_))
    res = written;
  if (stats_) stats_->files = writer_->files();
  return res;
}

int Extraction7z::ExtractEntry(UInt32 index) {
  clock_.Enter(&Phases::entries);
  size_t length = SzArEx_GetFileNameUtf16(&db_, index, nullptr);
  if (length * sizeof(UInt16) > name_buffer_.size() &&
      !name_buffer_.Allocate(length * sizeof(UInt16)))
    return SZ_ERROR_MEM;
  UInt16* name16 = reinterpret_cast<UInt16*>(name_buffer_.data());
  SzArEx_GetFileNameUtf16(&db_, index, name16);
  const wchar_t* name = reinterpret_cast<const wchar_t*>(name16);
  std::string line;
  if (!EntryLine(name, &line)) return kCannotWrite;
  const bool is_dir = SzArEx_IsDir(&db_, index);
  if (is_dir) line += "/";

  if (!Is7zEntryNameConfined(name)) {
    writer_->Text(line + " - refused: outside the destination\n");
    return SZ_ERROR_ARCHIVE;
  }
  const std::wstring path = dest_ + L"\\" + name;
  if (path.size() >= kMaxOutputPath) {
    writer_->Text(line + " - output path too long\n");
    return kCannotWrite;
  }
  // The name rule above keeps entries inside; the resolved path is checked
  // as well, for whatever else the file system would resolve (reserved
  // device names, trailing dots).
  const std::wstring full = util::FullPathOf(path);
  if (!util::IsPathWithin(full, dest_)) {
    writer_->Text(line + " - refused: outside the destination\n");
    return SZ_ERROR_ARCHIVE;
  }
  if (is_dir) {
    writer_->Text(line);
    if (full != dest_) writer_->Folder(full);
    return SZ_OK;
  }
  // A file's line goes with the file: one command less for the writer.
  return ExtractFile(index, line, full);
}

int Extraction7z::ExtractFile(UInt32 index, const std::string& line,
                              const std::wstring& path) {
  DWORD attributes = 0;
  if (SzBitWithVals_Check(&db_.Attribs, index))
    attributes = db_.Attribs.Vals[index] & kSettableAttributes;
  const UInt64 size = SzArEx_GetFileSize(&db_, index);
  done_ += size;
  const UInt64 percent = total_ == 0 ? 100 : done_ * 100 / total_;
  char created[64];
  std::snprintf(created, sizeof(created), "totalsize:%d,%d\n",
                static_cast<int>(static_cast<UInt32>(percent)),
                static_cast<int>(static_cast<UInt32>(percent >> 32)));
  ++files_begun_;
  // The decoding thread writes a file itself when the writer cannot take it
  // now (extract_writer.h).
  if (!writer_->TakesFile(size))
    return ExtractOwnFile(index, line, path, attributes, size, created);
  writer_->BeginFile(line, path, attributes, size, created);
  const int res = DecodeData(index, nullptr, nullptr);
  // Only a file whose every byte came out may replace anything; the writer
  // checks its CRC.
  const bool has_crc = SzBitWithVals_Check(&db_.CRCs, index);
  writer_->EndFile(res == SZ_OK, has_crc, has_crc ? db_.CRCs.Vals[index] : 0);
  return res;
}

// A large file, or any while the writer is behind: written here into a
// part file of its own, moved into place by the writer in its turn
// (extract_writer.h).
int Extraction7z::ExtractOwnFile(UInt32 index, const std::string& line,
                                 const std::wstring& path, DWORD attributes,
                                 UInt64 size, const std::string& created) {
  clock_.Enter(&Phases::large_files);
  if (stats_) {
    ++stats_->own_files;
    stats_->own_bytes += size;
  }
  if (!chunk_.data() && !chunk_.Allocate(kReadPiece)) return SZ_ERROR_MEM;
  // Archives listing a file without its folders are valid: create them.
  const size_t cut = path.find_last_of(L'\\');
  if (cut > dest_.size()) {
    const std::wstring folder = path.substr(0, cut);
    if (folders_.insert(folder).second) util::CreateFoldersBelow(dest_, folder);
  }
  std::wstring part;
  base::ScopedKernelHandle file;
  const bool made =
      ExtractWriter::CreatePartFile(path, attributes, &part, &file);
  writer_->BeginOwnFile(line, path, attributes, size, created,
                        made ? part : std::wstring());
  if (!made) {
    writer_->EndOwnFile(std::move(file), ExtractWriter::OwnFileEnd::kDrop);
    return kCannotWrite;
  }
  bool write_failed = false;
  const int res = DecodeData(index, file.get(), &write_failed);
  writer_->EndOwnFile(std::move(file),
                      res == SZ_OK   ? ExtractWriter::OwnFileEnd::kKeep
                      : write_failed ? ExtractWriter::OwnFileEnd::kWriteFailed
                                     : ExtractWriter::OwnFileEnd::kDrop);
  return res;
}

// Streams the entry's bytes out of its block to the writer, or into
// `own_file` (then *write_failed tells a failed write, and the bytes'
// CRC is checked here; the writer checks those it writes).
int Extraction7z::DecodeData(UInt32 index, HANDLE own_file,
                             bool* write_failed) {
  const UInt32 folder = db_.FileToFolder[index];
  UInt64 left = SzArEx_GetFileSize(&db_, index);
  UInt32 crc = CRC_INIT_VAL;
  clock_.Enter(&Phases::decode);
  if (folder != static_cast<UInt32>(-1)) {
    const UInt64 offset = db_.UnpackPositions[index] -
                          db_.UnpackPositions[db_.FolderToFile[folder]];
    if (!folder_->is_open() || folder_->folder() != folder ||
        folder_->position() > offset) {
      SRes res = folder_->Open(&db_, folder, options_.whole_blocks);
      if (res != SZ_OK) return res;
      if (stats_)
        ++(folder_->streamed() ? stats_->blocks_streamed
                               : stats_->blocks_whole);
    }
    SRes res = folder_->Skip(offset - folder_->position());
    if (res != SZ_OK) return res;
    while (left > 0) {
      size_t room = chunk_.size();
      Byte* space = own_file ? chunk_.data() : writer_->Space(&room);
      if (writer_->failed()) return writer_->failure();
      size_t n = static_cast<size_t>(
          std::min<UInt64>(std::min(room, kReadPiece), left));
      res = folder_->Read(space, &n);
      if (res != SZ_OK) return res;
      if (n == 0) return SZ_ERROR_DATA;
      if (own_file) {
        crc = CrcUpdate(crc, space, n);
        clock_.Enter(&Phases::large_files);
        DWORD written = 0;
        if (!WriteFile(own_file, space, static_cast<DWORD>(n), &written,
                       nullptr) ||
            written != n) {
          *write_failed = true;
          return kCannotWrite;
        }
        clock_.Enter(&Phases::decode);
      } else {
        writer_->Commit(n);
      }
      left -= n;
    }
    // The last entry of a block: the block must end cleanly (and match its
    // own CRC) before this file may replace anything.
    if (folder_->position() == SzAr_GetFolderUnpackSize(&db_.db, folder)) {
      res = folder_->Finish();
      folder_->Close();
      if (res != SZ_OK) return res;
    }
  }
  if (own_file && SzBitWithVals_Check(&db_.CRCs, index) &&
      CRC_GET_DIGEST(crc) != db_.CRCs.Vals[index])
    return SZ_ERROR_CRC;
  return SZ_OK;
}

}  // namespace

bool Is7zEntryNameConfined(const std::wstring& name) {
  if (!name.empty() && util::IsPathSeparator(name[0])) return false;
  if (name.find(L':') != std::wstring::npos) return false;
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = start;
    while (end < name.size() && !util::IsPathSeparator(name[end])) ++end;
    if (name.compare(start, end - start, L"..") == 0) return false;
    start = end + 1;
  }
  return true;
}

int Extract7z(const std::wstring& archive_path, const std::wstring& dest_dir,
              const Extract7zOptions& options, Extract7zStats* stats) {
  if (stats) *stats = Extract7zStats();
  Extraction7z extraction(options, stats);
  return extraction.Run(archive_path, dest_dir);
}

bool Extract7zInFolder(const std::wstring& archive_path,
                       const std::wstring& dest_dir, int* code) {
  int res = Extract7z(archive_path, dest_dir);
  if (code) *code = res;
  return res == SZ_OK;
}

}  // namespace installer
