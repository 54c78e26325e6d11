#include "server/package_answer.h"

#include <json/reader.h>
#include <json/value.h>

#include <windows.h>

#include "installer/util/command_line.h"
#include "installer/util/string_conv.h"
#include "server/answer_signature.h"
#include "server/package_value_rules.h"

namespace server {

namespace {

// Members of the package answer that are read at all; others are ignored.
const char* const kPackageMembers[] = {
    "errNo",
    "retMsg",
    "fileSize",
    "downloadUrl",
    "downloadUrl_Patch",
    "fileVersion",
    "dirName",
    "rcDownloadUrl",
    "rcFileSize",
    "basePath",
    "fileSha256",
    "rcFileSha256",
};

const char* const kGameCenterDataMembers[] = {
    "activityName",
    "installApkUrl",
    "packageUrl",
};

// Parses `text` into an object value with the reader's default features.
// The reader throws where it gives up instead of failing (more than 1000
// levels of nesting), and any copy of the server's text may run out of
// memory: the callers catch both, so such an answer is simply not JSON.
bool ParseObject(const std::string& text, Json::Value* root) {
  if (text.empty() || text[0] == '\0') return false;
  Json::Reader reader;
  if (!reader.parse(text, *root, false)) return false;
  return root->isObject();
}

// Copies the string members of `object` whose names are in `names`.
template <size_t N>
void CollectStrings(const Json::Value& object, const char* const (&names)[N],
                    JsonStrings* members) {
  for (const std::string& name : object.getMemberNames()) {
    for (const char* wanted : names) {
      if (name != wanted) continue;
      const Json::Value& value = object[name];
      if (value.isString()) (*members)[name] = value.asString();
    }
  }
}

const std::string* Find(const JsonStrings& members, const char* name) {
  const auto it = members.find(name);
  return it == members.end() ? nullptr : &it->second;
}

// The digest member `name` when it is well formed, else null.
const std::string* FindDigest(const JsonStrings& members, const char* name) {
  const std::string* digest = Find(members, name);
  return digest != nullptr && IsDigestText(*digest) ? digest : nullptr;
}

}  // namespace

bool ParseQueryJson(const std::string& text, JsonStrings* members) {
  try {
    Json::Value root;
    if (!ParseObject(text, &root)) return false;
    CollectStrings(root, kPackageMembers, members);
    return true;
  } catch (...) {
    members->clear();
    return false;
  }
}

PackageRule CheckPackageMembers(const JsonStrings& members, Digests digests) {
  const std::string* err_no = Find(members, "errNo");
  if (err_no == nullptr || (*err_no != "0" && *err_no != "2"))
    return PackageRule::kErrNo;
  if (*err_no == "2" && Find(members, "retMsg") != nullptr)
    return PackageRule::kRetMsg;
  const std::string* file_size = Find(members, "fileSize");
  if (file_size == nullptr || file_size->size() <= 4 ||
      !ParsePackSize(*file_size, nullptr))
    return PackageRule::kFileSize;
  const std::string* url = Find(members, "downloadUrl");
  if (url == nullptr || url->find("http") == std::string::npos)
    return PackageRule::kDownloadUrl;
  if (digests == Digests::kRequired && !FindDigest(members, "fileSha256"))
    return PackageRule::kFileDigest;
  return PackageRule::kNone;
}

int MessageForRule(PackageRule rule) {
  return rule == PackageRule::kRetMsg ? kMsgLatestInstaller : kMsgServerError;
}

void StorePackageMembers(const JsonStrings& members, PackageStrings* strings,
                         Digests digests) {
  struct Optional {
    const char* name;
    std::string PackageStrings::*field;
  };
  static const Optional kOptional[] = {
      {"downloadUrl", &PackageStrings::downloadUrl},
      {"fileSize", &PackageStrings::fileSize},
      {"fileVersion", &PackageStrings::fileVersion},
      {"basePath", &PackageStrings::basePath},
  };
  for (const Optional& member : kOptional) {
    if (const std::string* value = Find(members, member.name))
      strings->*member.field = *value;
  }
  if (const std::string* digest = FindDigest(members, "fileSha256"))
    strings->fileSha256 = *digest;
  // A resource pack whose size the download cannot use, or that must be
  // checked and has no digest, is no resource pack: none of its members is
  // stored.
  const std::string* rc_size = Find(members, "rcFileSize");
  const std::string* rc_digest = FindDigest(members, "rcFileSha256");
  const bool rc_checkable =
      rc_digest != nullptr || digests == Digests::kOptional;
  if ((rc_size == nullptr || ParsePackSize(*rc_size, nullptr)) &&
      rc_checkable) {
    if (const std::string* url = Find(members, "rcDownloadUrl"))
      strings->rcDownloadUrl = *url;
    if (rc_size != nullptr) strings->rcFileSize = *rc_size;
    if (rc_digest != nullptr) strings->rcFileSha256 = *rc_digest;
  }
  // The folder name becomes part of the install path: it is taken from
  // UTF-8 into the code page that the ANSI path functions use, and only
  // when it names one plain folder there.
  if (const std::string* dir_name = Find(members, "dirName")) {
    const std::string stored = StoredFolderName(*dir_name, CP_ACP);
    if (!stored.empty()) strings->dirName = stored;
  }
}

PackageRule JudgePackageAnswer(const std::string& text, PackageStrings* strings,
                               Digests digests) {
  JsonStrings members;
  if (!ParseQueryJson(text, &members)) return PackageRule::kNotAnObject;
  const PackageRule rule = CheckPackageMembers(members, digests);
  if (rule == PackageRule::kNone)
    StorePackageMembers(members, strings, digests);
  return rule;
}

bool ParseGameCenterJson(const std::string& text, JsonStrings* members) {
  try {
    Json::Value root;
    if (!ParseObject(text, &root)) return false;
    static const char* const kTopMembers[] = {"error_message"};
    CollectStrings(root, kTopMembers, members);
    if (root.isMember("data")) {
      const Json::Value& data = root["data"];
      if (data.isObject())
        CollectStrings(data, kGameCenterDataMembers, members);
    }
    return true;
  } catch (...) {
    members->clear();
    return false;
  }
}

GameCenterParams::GameCenterParams(const JsonStrings& members)
    : members_(members) {}

bool GameCenterParams::Argument(const char* name, std::wstring* argument,
                                std::vector<std::string>* refused) const {
  const std::string* value = Find(members_, name);
  if (value == nullptr) return false;
  const std::wstring text =
      L"-" + util::AnsiToWide(name) + L":" + util::AnsiToWide(*value);
  if (!util::IsSafeArgument(text)) {
    if (refused != nullptr) refused->push_back(name);
    return false;
  }
  *argument = util::QuoteArgument(text);
  return true;
}

void GameCenterParams::ApplyTo(std::wstring* launch_params,
                               std::vector<std::string>* refused) const {
  std::wstring argument;
  if (Argument("activityName", &argument, refused))
    *launch_params = argument + L" ";
  if (Argument("installApkUrl", &argument, refused))
    *launch_params += argument + L" ";
  if (Argument("packageUrl", &argument, refused)) *launch_params += argument;
}

}  // namespace server
