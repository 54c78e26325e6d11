#include "installer/util/append_file.h"

#include <aclapi.h>

#include <vector>

#include "installer/util/file_util.h"
#include "installer/util/path_confinement.h"

namespace util {

namespace {

bool IsLetter(wchar_t c) {
  return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z');
}

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

// The length of the volume root of a full path: "C:\" (3) or
// "\\server\share\" (up to and with the separator after the share); 0 for
// anything else, device paths ("\\.\", "\\?\") included.
size_t VolumeRootLength(const std::wstring& path) {
  if (path.size() >= 3 && IsLetter(path[0]) && path[1] == L':' &&
      IsSeparator(path[2]))
    return 3;
  if (path.size() < 5 || !IsSeparator(path[0]) || !IsSeparator(path[1]) ||
      path[2] == L'.' || path[2] == L'?')
    return 0;
  const size_t server_end = path.find_first_of(L"\\/", 2);
  if (server_end == std::wstring::npos || server_end == 2) return 0;
  const size_t share_end = path.find_first_of(L"\\/", server_end + 1);
  if (share_end == std::wstring::npos || share_end == server_end + 1) return 0;
  return share_end + 1;
}

// A folder of the chain, held so that it can be neither renamed nor
// deleted while the file is opened below it.
AppendRefusal HoldFolder(const std::wstring& folder,
                         std::vector<base::ScopedKernelHandle>* held,
                         DWORD* error) {
  base::ScopedKernelHandle handle(CreateFileW(
      folder.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
      nullptr, OPEN_EXISTING,
      FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!handle.valid()) {
    *error = GetLastError();
    return AppendRefusal::kNoFolder;
  }
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(handle.get(), &info)) {
    *error = GetLastError();
    return AppendRefusal::kNoFolder;
  }
  // Asked of the handle (which Windows opened as the link itself) and of
  // the name: wine opens a Unix link's target and shows the link only by
  // its name.
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) ||
      IsReparsePoint(folder))
    return AppendRefusal::kLinkOnTheWay;
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
    return AppendRefusal::kNoFolder;
  held->push_back(std::move(handle));
  return AppendRefusal::kNone;
}

// The token's user and default owner (TokenUser, TokenOwner) are the
// owners of what this process makes; the administrators and the system are
// the owners of what any elevated run makes. A normal user can give a file
// none of them as its owner.
bool IsTrustedOwner(PSID owner) {
  if (owner == nullptr || !IsValidSid(owner)) return false;
  if (IsWellKnownSid(owner, WinLocalSystemSid) ||
      IsWellKnownSid(owner, WinBuiltinAdministratorsSid))
    return true;
  HANDLE raw = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &raw)) return false;
  base::ScopedKernelHandle token(raw);
  alignas(TOKEN_USER) unsigned char buffer[sizeof(TOKEN_USER) + 68];
  DWORD size = 0;
  if (GetTokenInformation(token.get(), TokenUser, buffer, sizeof(buffer),
                          &size) &&
      EqualSid(reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid, owner))
    return true;
  if (GetTokenInformation(token.get(), TokenOwner, buffer, sizeof(buffer),
                          &size) &&
      EqualSid(reinterpret_cast<TOKEN_OWNER*>(buffer)->Owner, owner))
    return true;
  return false;
}

// Whether the volume keeps owners at all (FAT does not: there is no one
// else's file to refuse there).
bool VolumeKeepsOwners(const std::wstring& root) {
  DWORD flags = 0;
  if (!GetVolumeInformationW(root.c_str(), nullptr, 0, nullptr, nullptr, &flags,
                             nullptr, 0))
    return true;
  return (flags & FILE_PERSISTENT_ACLS) != 0;
}

bool OwnerTrusted(HANDLE file) {
  PSID owner = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (GetSecurityInfo(file, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner,
                      nullptr, nullptr, nullptr, &descriptor) != ERROR_SUCCESS)
    return false;
  const bool trusted = IsTrustedOwner(owner);
  LocalFree(descriptor);
  return trusted;
}

}  // namespace

AppendRefusal DecideAppendTarget(const AppendTargetFacts& facts) {
  if (facts.attributes & FILE_ATTRIBUTE_REPARSE_POINT)
    return AppendRefusal::kReparsePoint;
  if ((facts.attributes & FILE_ATTRIBUTE_DIRECTORY) ||
      facts.file_type != FILE_TYPE_DISK)
    return AppendRefusal::kNotPlainFile;
  if (facts.link_count != 1) return AppendRefusal::kHardLinked;
  if (!facts.owner_trusted) return AppendRefusal::kForeignOwner;
  return AppendRefusal::kNone;
}

const char* AppendRefusalText(AppendRefusal refusal) {
  switch (refusal) {
    case AppendRefusal::kNone:
      return "usable";
    case AppendRefusal::kNotFullPath:
      return "not a full path to a file";
    case AppendRefusal::kNoFolder:
      return "its folder is missing or cannot be held";
    case AppendRefusal::kLinkOnTheWay:
      return "a folder on the way is a link";
    case AppendRefusal::kCannotOpen:
      return "the file cannot be opened";
    case AppendRefusal::kReparsePoint:
      return "the file is a link";
    case AppendRefusal::kNotPlainFile:
      return "not a plain file";
    case AppendRefusal::kHardLinked:
      return "the file has other names (a hard link)";
    case AppendRefusal::kForeignOwner:
      return "the file belongs to another account";
  }
  return "refused";
}

AppendRefusal AppendFile::Open(const std::wstring& path, DWORD* error) {
  DWORD ignored = 0;
  if (error == nullptr) error = &ignored;
  *error = ERROR_SUCCESS;
  handle_.Close();
  // Full as given, and still full once "." and ".." are resolved (a device
  // name such as "CON" or "NUL.txt" resolves to "\\.\CON").
  if (VolumeRootLength(path) == 0) return AppendRefusal::kNotFullPath;
  const std::wstring full = FullPathOf(path);
  const size_t root = VolumeRootLength(full);
  if (root == 0 || full.size() <= root || IsSeparator(full.back()))
    return AppendRefusal::kNotFullPath;

  std::vector<base::ScopedKernelHandle> folders;
  for (size_t end = full.find_first_of(L"\\/", root); end != std::wstring::npos;
       end = full.find_first_of(L"\\/", end + 1)) {
    const AppendRefusal refusal =
        HoldFolder(full.substr(0, end), &folders, error);
    if (refusal != AppendRefusal::kNone) return refusal;
  }

  base::ScopedKernelHandle file(CreateFileW(
      full.c_str(), FILE_APPEND_DATA | FILE_READ_ATTRIBUTES | READ_CONTROL,
      FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
      FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!file.valid()) {
    *error = GetLastError();
    return AppendRefusal::kCannotOpen;
  }
  const bool created = GetLastError() != ERROR_ALREADY_EXISTS;
  // Looked at again now that the file is open: a folder that is a link
  // now (wine does not keep a held folder from being renamed, Windows
  // does) may have led the open elsewhere. What was made there stays: its
  // name may lead anywhere.
  if (HasLinkBelow(WithoutTrailingSeparators(full.substr(0, root)), full))
    return AppendRefusal::kLinkOnTheWay;
  AppendTargetFacts facts;
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(file.get(), &info)) {
    *error = GetLastError();
    facts.file_type = FILE_TYPE_UNKNOWN;
  } else {
    facts.attributes = info.dwFileAttributes;
    facts.link_count = info.nNumberOfLinks;
    facts.file_type = GetFileType(file.get());
  }
  // A file this call made is this account's whatever the volume records
  // (a share records its own idea of the owner).
  facts.owner_trusted = created || !VolumeKeepsOwners(full.substr(0, root)) ||
                        OwnerTrusted(file.get());
  const AppendRefusal refusal = DecideAppendTarget(facts);
  if (refusal != AppendRefusal::kNone) {
    // Only a hard link made to the new file since it was created can refuse
    // it: what it held of ours goes. While the handle was open nobody could
    // rename or delete the file (no delete sharing), and its folders are
    // still held.
    file.Close();
    if (created) DeleteFileW(full.c_str());
    return refusal;
  }
  handle_ = std::move(file);
  return AppendRefusal::kNone;
}

bool AppendFile::Append(const std::string& bytes) {
  if (!handle_.valid()) return false;
  DWORD written = 0;
  return WriteFile(handle_.get(), bytes.data(),
                   static_cast<DWORD>(bytes.size()), &written, nullptr) &&
         written == bytes.size();
}

}  // namespace util
