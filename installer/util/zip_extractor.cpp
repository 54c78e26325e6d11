/*
 * Extracts a ZIP archive into a folder using minizip, reading through Win32 file functions wrapped
 * by ZipReadBuffer. For each entry in order, the name is decoded from UTF-8 or the system code
 * page depending on flag bit 11. It is then resolved below the base folder and must lie within a
 * confinement folder before anything on disk is touched. Folder entries become folders. File
 * entries are inflated into a newly created file, given times from the DOS date or the extended
 * timestamp field, and deleted again if inflating fails. The first failing entry stops the walk,
 * and the final status is stored in a process-wide atomic that GetLastZipError reads.
 */
#include "installer/util/zip_extractor.h"

#include <windows.h>

#include <atomic>
#include <vector>

// unzip.h first: it brings zlib.h, which iowin32.h needs.
#include "unzip.h"

#include "installer/util/file_util.h"
#include "iowin32.h"

#include "base/scoped_handle.h"
#include "installer/util/path_confinement.h"
#include "installer/util/zip_read_buffer.h"

namespace util {

namespace {

// 16 KiB per unzReadCurrentFile call.
constexpr size_t kInflateChunk = 0x4000;
// General-purpose flag bit 11: the entry name is encoded as UTF-8.
constexpr uLong kUtf8NameFlag = 1 << 11;
// The high 16 bits of the external attributes hold the Unix mode; this is its directory type bit
// (octal 0040000) shifted up by 16.
constexpr uint32_t kUnixDirectory = 0x40000000;
// The owner, group and other write bits; a mode with none of them set counts as read-only.
constexpr uint32_t kUnixWriteBits = 0222;
// Seconds from 1601-01-01 (FILETIME) to 1970-01-01 (Unix).
constexpr uint64_t kUnixEpochSeconds = 11644473600ull;

// Shared by all callers in the process; ExtractZipToFolder stores its final status here on every
// path after the folder checks.
std::atomic<uint32_t> g_last_zip_error{kZipOk};

// Closes the archive on every path; the close result is kept.
class CScopedUnzip {
 public:
  explicit CScopedUnzip(unzFile file) : file_(file) {}
  ~CScopedUnzip() { Close(); }
  CScopedUnzip(const CScopedUnzip&) = delete;
  CScopedUnzip& operator=(const CScopedUnzip&) = delete;
  unzFile get() const { return file_; }
  // Setting file_ to null makes the destructor's later Close do nothing; the result of unzClose is
  // returned to the caller.
  int Close() {
    int res = UNZ_OK;
    if (file_) res = unzClose(file_);
    file_ = nullptr;
    return res;
  }

 private:
  unzFile file_;
};

// Both separators are checked, because names in the archive may use either one.
bool HasParentStep(const std::wstring& name) {
  return name.find(L"../") != std::wstring::npos ||
         name.find(L"..\\") != std::wstring::npos;
}

uint32_t FromUnzError(int err) {
  switch (err) {
    case UNZ_OK:
      return kZipOk;
    case UNZ_ERRNO:
      return kZipReadArchive;
    case UNZ_PARAMERROR:
      return kZipBadArgument;
    default:
      return kZipCorrupt;  // bad ZIP, CRC error, internal error
  }
}

// `raw` ends with an appended NUL, so -1 works and n counts the terminator, which resize then
// drops: "a.txt" gives n = 6 and a string of 5.
std::wstring DecodeName(const std::vector<char>& raw, bool utf8) {
  const UINT code_page = utf8 ? CP_UTF8 : CP_ACP;
  int n = MultiByteToWideChar(code_page, 0, raw.data(), -1, nullptr, 0);
  if (n <= 0) return std::wstring();
  std::wstring wide(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(code_page, 0, raw.data(), -1, &wide[0], n);
  wide.resize(static_cast<size_t>(n - 1));
  return wide;
}

FILETIME FromUnixTime(uint32_t seconds) {
  ULARGE_INTEGER t;
  // The uint64 constant widens `seconds` before the multiply; FILETIME counts 100 ns units, so 0
  // seconds gives 116444736000000000.
  t.QuadPart = (seconds + kUnixEpochSeconds) * 10000000ull;
  FILETIME ft;
  ft.dwLowDateTime = t.LowPart;
  ft.dwHighDateTime = t.HighPart;
  return ft;
}

struct ItemTimes {
  FILETIME created;
  FILETIME accessed;
  FILETIME modified;
};

// The DOS time (local time) for all three, replaced by the UT field's times.
ItemTimes TimesOf(uLong dos_date,
                  const std::vector<unsigned char>& local_extra) {
  FILETIME local = {}, utc = {};
  // The date is in the high word and the time in the low word. DOS times are local, so they are
  // converted to UTC and used for all three times unless the extended timestamp field replaces
  // them.
  DosDateTimeToFileTime(HIWORD(dos_date), LOWORD(dos_date), &local);
  LocalFileTimeToFileTime(&local, &utc);
  ItemTimes times = {utc, utc, utc};
  ZipUnixTimes unix_times;
  // A malformed or missing field returns false, which leaves all three DOS-derived times in place.
  if (ParseZipUnixTimes(local_extra.data(), local_extra.size(), &unix_times)) {
    if (unix_times.has_modified)
      times.modified = FromUnixTime(unix_times.modified);
    if (unix_times.has_accessed)
      times.accessed = FromUnixTime(unix_times.accessed);
    if (unix_times.has_created)
      times.created = FromUnixTime(unix_times.created);
  }
  return times;
}

// Inflates the current item into `out`; the local extra field comes back in
// `local_extra`.
uint32_t InflateCurrentItem(unzFile zip, HANDLE out,
                            std::vector<unsigned char>* local_extra) {
  int res = unzOpenCurrentFile(zip);
  if (res != UNZ_OK) return FromUnzError(res);
  // With a null buffer, the call returns the size of the local extra field. If the second read
  // returns a different count, the field is dropped and the times fall back to the DOS date.
  int extra_size = unzGetLocalExtrafield(zip, nullptr, 0);
  if (extra_size > 0) {
    local_extra->resize(static_cast<size_t>(extra_size));
    if (unzGetLocalExtrafield(zip, local_extra->data(),
                              static_cast<unsigned>(extra_size)) != extra_size)
      local_extra->clear();
  }
  std::vector<unsigned char> chunk(kInflateChunk);
  uint32_t error = kZipOk;
  for (;;) {
    // Returns the number of bytes inflated, 0 at the end of the item, or a negative value on
    // error.
    int got = unzReadCurrentFile(zip, chunk.data(),
                                 static_cast<unsigned>(chunk.size()));
    if (got < 0) {
      error = kZipWriteOrRead;
      break;
    }
    if (got == 0) break;
    DWORD written = 0;
    // A short write counts as a failure as well.
    if (!WriteFile(out, chunk.data(), static_cast<DWORD>(got), &written,
                   nullptr) ||
        written != static_cast<DWORD>(got)) {
      error = kZipWriteOrRead;
      break;
    }
  }
  // Closing after the whole item was read checks its CRC.
  res = unzCloseCurrentFile(zip);
  // A read or write error takes precedence; the close result, which carries a CRC mismatch, is
  // reported only when the loop succeeded.
  if (error == kZipOk && res != UNZ_OK) error = FromUnzError(res);
  return error;
}

// Extracts the current item of `zip` below `base`, confined to `confinement`.
uint32_t ExtractCurrentItem(unzFile zip, const std::wstring& base,
                            const std::wstring& confinement) {
  unz_file_info64 info;
  // The first call passes no name buffer and learns size_filename. The second fills a buffer one
  // byte larger, so the name ends with the NUL that DecodeName relies on.
  int res =
      unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0);
  if (res != UNZ_OK) return FromUnzError(res);
  std::vector<char> raw_name(info.size_filename + 1, '\0');
  res = unzGetCurrentFileInfo64(zip, &info, raw_name.data(),
                                static_cast<uLong>(raw_name.size()), nullptr, 0,
                                nullptr, 0);
  if (res != UNZ_OK) return FromUnzError(res);
  const std::wstring name =
      DecodeName(raw_name, (info.flag & kUtf8NameFlag) != 0);
  const uint32_t external = static_cast<uint32_t>(info.external_fa);

  std::wstring full;
  // Names that would land outside the confinement are rejected here, before any file or folder is
  // created.
  uint32_t error = ResolveZipItemPath(base, confinement, name, &full);
  if (error != kZipOk) return error;
  // So that a read-only file of an earlier install can be overwritten.
  SetFileAttributesW(full.c_str(), FILE_ATTRIBUTE_ARCHIVE);

  // An entry is a folder by its attributes or by a trailing separator ("dir/"). ResolveZipItemPath
  // rejects empty names, so name.back() always exists here.
  if (IsZipItemFolder(external) || IsPathSeparator(name.back())) {
    CreateFoldersBelow(confinement, WithoutTrailingSeparators(full));
    return kZipOk;
  }
  // Parent folders are created only for names without a ".." step, and only when the last
  // backslash lies beyond the confinement prefix.
  if (!HasParentStep(name)) {
    size_t cut = full.find_last_of(L'\\');
    if (cut != std::wstring::npos && cut > confinement.size())
      CreateFoldersBelow(confinement, full.substr(0, cut));
  }
  // CREATE_ALWAYS truncates any existing file, and the creation attributes come from the entry's
  // external attributes.
  base::ScopedKernelHandle out(
      CreateFileW(full.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                  ZipItemAttributes(external), nullptr));
  if (!out.valid()) return kZipCannotCreate;
  std::vector<unsigned char> local_extra;
  error = InflateCurrentItem(zip, out.get(), &local_extra);
  // Times are set only after a successful inflate, and only when the handle refers to a disk file.
  if (error == kZipOk && GetFileType(out.get()) == FILE_TYPE_DISK) {
    ItemTimes times = TimesOf(info.dosDate, local_extra);
    SetFileTime(out.get(), &times.created, &times.accessed, &times.modified);
  }
  // The handle is closed before the attribute changes and the delete below.
  out.Close();
  if (error != kZipOk) {
    // Known-bad content is not left behind under the item's name.
    SetFileAttributesW(full.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileW(full.c_str());
    return error;
  }
  SetFileAttributesW(full.c_str(), FILE_ATTRIBUTE_NORMAL);
  return kZipOk;
}

}  // namespace

// Folders get DIRECTORY|NORMAL. Files keep the archive, hidden, system and read-only bits from the
// DOS low byte, and a nonzero Unix mode with no write bit adds read-only. For example, 0x81A40000
// (mode 0100644) stays writable, while 0x81240000 (mode 0100444) becomes read-only.
uint32_t ZipItemAttributes(uint32_t external_attributes) {
  if (IsZipItemFolder(external_attributes))
    return FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_NORMAL;
  uint32_t attrs = FILE_ATTRIBUTE_NORMAL;
  const uint32_t dos = external_attributes & 0xFF;
  const uint32_t unix_mode = external_attributes >> 16;
  attrs |= dos & (FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN |
                  FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_READONLY);
  // A Unix mode of 0 means the entry carries no Unix data, so nothing is inferred from it.
  if (unix_mode != 0 && (unix_mode & kUnixWriteBits) == 0)
    attrs |= FILE_ATTRIBUTE_READONLY;
  return attrs;
}

// Either the Unix directory type bit in the high half or the DOS directory bit in the low byte
// marks a folder.
bool IsZipItemFolder(uint32_t external_attributes) {
  return (external_attributes & kUnixDirectory) != 0 ||
         (external_attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Walks the extra field's blocks, each a little-endian 2-byte tag and 2-byte length followed by
// its data, looking for the extended timestamp block that TimesOf calls the UT field.
bool ParseZipUnixTimes(const unsigned char* extra, size_t size,
                       ZipUnixTimes* times) {
  *times = ZipUnixTimes();
  size_t pos = 0;
  // A block needs 4 header bytes; a block whose length runs past `size` makes the whole parse
  // fail.
  while (pos + 4 <= size) {
    const unsigned tag = extra[pos] | (extra[pos + 1] << 8);
    const size_t length = extra[pos + 2] | (extra[pos + 3] << 8);
    const unsigned char* data = extra + pos + 4;
    if (pos + 4 + length > size) return false;
    if (tag == 0x5455) {
      if (length < 1) return false;
      const unsigned flags = data[0];
      size_t at = 1;
      // Flag bits 1, 2 and 4 are read in that order, and each value that is present takes the next
      // 4 bytes. For example, flags 0x03 with length 9 read modified from bytes 1 to 4 and
      // accessed from bytes 5 to 8. A flagged value that would run past the length is skipped and
      // its has_ stays false.
      auto take = [&](unsigned bit, bool* has, uint32_t* value) {
        if (!(flags & bit) || at + 4 > length) return;
        *value = data[at] | (data[at + 1] << 8) | (data[at + 2] << 16) |
                 (static_cast<uint32_t>(data[at + 3]) << 24);
        *has = true;
        at += 4;
      };
      take(1, &times->has_modified, &times->modified);
      take(2, &times->has_accessed, &times->accessed);
      take(4, &times->has_created, &times->created);
      return true;
    }
    pos += 4 + length;
  }
  // Reaching the end with no timestamp block returns false.
  return false;
}

uint32_t ResolveZipItemPath(const std::wstring& base,
                            const std::wstring& confinement,
                            const std::wstring& name, std::wstring* full) {
  // Rejects empty names, names starting with a separator, and any name containing ':', which
  // covers drive letters and NTFS stream names.
  if (name.empty() || IsPathSeparator(name[0]) ||
      name.find(L':') != std::wstring::npos)
    return kZipBadArgument;
  *full = FullPathOf(base + L"\\" + name);
  // The check uses the path after FullPathOf, with trailing separators removed, so a folder entry
  // such as "dir/" compares as "dir".
  if (full->empty() ||
      !IsPathWithin(WithoutTrailingSeparators(*full), confinement))
    return kZipBadArgument;
  return kZipOk;
}

uint32_t GetLastZipError() { return g_last_zip_error.load(); }

bool ExtractZipToFolder(const std::wstring& zip_path,
                        const std::wstring& folder,
                        const std::wstring& confinement) {
  // The base and the fence are normalized the same way, so IsPathWithin compares like with like.
  // An empty confinement confines extraction to the target folder itself.
  const std::wstring base = WithoutTrailingSeparators(FullPathOf(folder));
  const std::wstring fence =
      confinement.empty() ? base
                          : WithoutTrailingSeparators(FullPathOf(confinement));
  // Both folders must already exist. This early false leaves g_last_zip_error unchanged.
  if (base.empty() || !IsExistingFolder(base) || fence.empty() ||
      !IsExistingFolder(fence))
    return false;

  zlib_filefunc64_def io;
  fill_win32_filefunc64W(&io);
  // Declared first: the archive is closed through it.
  ZipReadBuffer buffered(io);
  // Every archive read goes through the buffered functions, not through `io` directly.
  CScopedUnzip zip(unzOpen2_64(zip_path.c_str(), buffered.functions()));
  if (!zip.get()) {
    // An archive that cannot be opened is reported as kZipCannotCreate when the file is missing,
    // and as kZipCorrupt otherwise.
    g_last_zip_error = !PathExists(zip_path) ? kZipCannotCreate : kZipCorrupt;
    return false;
  }
  unz_global_info64 global;
  int res = unzGetGlobalInfo64(zip.get(), &global);
  if (res != UNZ_OK) {
    g_last_zip_error = FromUnzError(res);
    return false;
  }
  uint32_t error = kZipOk;
  // The loop stops at the first failing entry; entries extracted before it stay on disk.
  for (ZPOS64_T i = 0; i < global.number_entry && error == kZipOk; ++i) {
    // The first pass moves to the first entry, and each later pass advances by one.
    res = i == 0 ? unzGoToFirstFile(zip.get()) : unzGoToNextFile(zip.get());
    error = res == UNZ_OK ? ExtractCurrentItem(zip.get(), base, fence)
                          : FromUnzError(res);
  }
  // The close result is the last error only when nothing failed before.
  res = zip.Close();
  if (error == kZipOk) error = FromUnzError(res);
  g_last_zip_error = error;
  return error == kZipOk;
}

}  // namespace util
