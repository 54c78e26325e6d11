#pragma once

// Decisions about the two JSON answers of the product side: the package
// answer of "infor?" and the game-center answer. Pure functions of the
// response text, so that every rule is tested with tables of cases.
//
// Only members whose JSON type is string count; a member given as a number
// ("fileSize": 123456) is treated as absent.
//
// Nothing here throws. Text the JSON reader cannot take, such as values
// nested more than 1000 levels deep (the reader gives up by throwing), is
// "not JSON", like any other malformed answer.

#include <map>
#include <string>
#include <vector>

#include "server/package_strings.h"

namespace server {

using JsonStrings = std::map<std::string, std::string>;

// Indices into the installer's message table.
constexpr int kMsgServerError = 0;
constexpr int kMsgLatestInstaller = 12;

// The rule an answer failed, in the order the rules are applied.
enum class PackageRule {
  kNone,         // accepted
  kNotAnObject,  // empty, starts with a zero byte, not JSON (the reader
                 // refuses it) or not an object
  kErrNo,        // "errNo" absent or other than "0" / "2"
  kRetMsg,       // "errNo" "2" together with "retMsg"
  kFileSize,     // "fileSize" absent, 4 characters or fewer, or not a
                 // size the download can use (ParsePackSize)
  kDownloadUrl,  // "downloadUrl" absent, empty or without "http"
  kFileDigest,   // Digests::kRequired and "fileSha256" absent or not 64
                 // lower-case hexadecimal digits
};

// Whether the answer must name the packs' SHA-256 digests: required when
// answers are signed (a digest in an unsigned answer proves nothing, but is
// still checked when it is well formed).
enum class Digests { kOptional, kRequired };

// Reads the string members of a package answer into `members` (the listed
// names only; the map is expected empty). False when the text is empty,
// starts with a zero byte, does not parse or is not a JSON object;
// `members` is then left empty.
bool ParseQueryJson(const std::string& text, JsonStrings* members);

// Applies the member rules in order: "errNo", "retMsg", "fileSize",
// "downloadUrl", "fileSha256". Returns the first that fails, or kNone.
PackageRule CheckPackageMembers(const JsonStrings& members,
                                Digests digests = Digests::kOptional);

// The message the user sees for a failed rule.
int MessageForRule(PackageRule rule);

// Stores the members of an accepted answer: "downloadUrl" and "fileSize"
// always, the optional members only when present. Absent members leave
// `strings` alone, and so do these, which count as absent:
// - "rcFileSize" that is not a usable size (ParsePackSize): then
//   "rcDownloadUrl" is not stored either, so there is no resource pack;
// - "dirName" that is not one plain folder name once converted from UTF-8
//   to the ANSI code page (StoredFolderName): the default name applies;
// - "fileSha256" and "rcFileSha256" that are not 64 lower-case hexadecimal
//   digits; with Digests::kRequired a resource pack without a usable
//   "rcFileSha256" is no resource pack (its URL and size are not stored).
void StorePackageMembers(const JsonStrings& members, PackageStrings* strings,
                         Digests digests = Digests::kOptional);

// Parse + rules in one step; fills `strings` only when accepted.
PackageRule JudgePackageAnswer(const std::string& text, PackageStrings* strings,
                               Digests digests = Digests::kOptional);

// Reads a game-center answer: "error_message" and, inside the object
// "data", "activityName", "installApkUrl" and "packageUrl", all into one
// flat map. Same failure conditions as ParseQueryJson.
bool ParseGameCenterJson(const std::string& text, JsonStrings* members);

// The launch parameters that a game-center answer contributes.
class GameCenterParams {
 public:
  explicit GameCenterParams(const JsonStrings& members);

  // "-activityName:" + value + " " replaces `launch_params`;
  // "-installApkUrl:" + value + " " and "-packageUrl:" + value are
  // appended. Values are converted from the ANSI code page. Each argument
  // must pass util::IsSafeArgument (the service's text must not add
  // switches of its own) and is quoted as one argument
  // (util::QuoteArgument); one that fails counts as absent and its member
  // name is appended to `refused` (may be null) for the caller's log.
  void ApplyTo(std::wstring* launch_params,
               std::vector<std::string>* refused = nullptr) const;

 private:
  // The argument of member `name` when it is present and safe.
  bool Argument(const char* name, std::wstring* argument,
                std::vector<std::string>* refused) const;

  JsonStrings members_;
};

}  // namespace server
