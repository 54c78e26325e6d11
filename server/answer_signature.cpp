/*
 * Checks the signature that comes with a server answer. The header value is trimmed and split into
 * a key number and strict base64. The number picks a key from the list, and the decoded bytes go
 * with the rebuilt message to util::VerifyRsaSha256, whose result maps onto AnswerVerdict. The
 * message builders and SignValueOfUrl rebuild the exact bytes the signature covers, and
 * IsDigestText checks digest strings; no function keeps state.
 */
#include "server/answer_signature.h"

#include "installer/util/rsa_verify.h"

namespace server {

namespace {

// The value of one base64 character, or -1.
int Base64Value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

bool DecodeBase64(const std::string& text, std::string* bytes) {
  bytes->clear();
  // Valid text is always whole groups of four characters, so any other length fails before
  // decoding starts.
  if (text.size() % 4 != 0) return false;
  size_t padding = 0;
  // At most two trailing "=" count as padding; a third one, as in "Q===", stays among the data
  // characters and fails as an invalid value in the loop.
  if (!text.empty() && text.back() == '=') ++padding;
  if (text.size() >= 2 && text[text.size() - 2] == '=') ++padding;
  // A lone "=" in second-to-last place, as in "QU=D", counts as padding but is not at the end, so
  // it is refused here.
  if (padding == 1 && text.back() != '=') return false;
  const size_t data_chars = text.size() - padding;
  unsigned accumulator = 0;
  int bits = 0;
  // Each character adds six bits; when eight are waiting, the oldest eight leave as a byte and
  // bits keeps the count still held. Example: "QQ==" is 16 and 16, twelve bits, one byte 0x41 and
  // four zero bits left; "QR==" leaves 0001 and fails the final check.
  for (size_t i = 0; i < data_chars; ++i) {
    int value = Base64Value(text[i]);
    if (value < 0) return false;  // also a "=" before the end
    accumulator = (accumulator << 6) | static_cast<unsigned>(value);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      bytes->push_back(static_cast<char>((accumulator >> bits) & 0xFF));
    }
  }
  // What is left over must be zero bits: one text, one byte string.
  return (accumulator & ((1u << bits) - 1)) == 0;
}

bool ParseSignatureHeader(const std::string& value, SignatureHeader* out) {
  // Only spaces and tabs are trimmed; the loops stop at each other, so an all-blank value ends
  // with begin == end and fails the length check.
  size_t begin = 0, end = value.size();
  while (begin < end && IsBlank(value[begin])) ++begin;
  while (end > begin && IsBlank(value[end - 1])) --end;
  // "N:" and at least one base64 group.
  if (end - begin < 6 || value[begin + 1] != ':') return false;
  // Only one digit is read: in "10:QUJD" the second character is '0', not ':', so it has already
  // failed above.
  const char digit = value[begin];
  if (digit < '1' || digit > '9') return false;
  const std::string text = value.substr(begin + 2, end - begin - 2);
  // (1024 + 2) / 3 * 4 = 1368 characters is the longest base64 of 1024 bytes; an unpadded 1368
  // still decodes to 1026 bytes, which the size check below refuses.
  if (text.size() > (kMaxSignatureBytes + 2) / 3 * 4) return false;
  if (!DecodeBase64(text, &out->signature) || out->signature.empty() ||
      out->signature.size() > kMaxSignatureBytes)
    return false;
  // On failure `out->signature` may already hold decoded bytes; key_number is set only on success.
  out->key_number = digit - '0';
  return true;
}

const std::string* SelectAnswerKey(const std::vector<std::string>& keys,
                                   int key_number) {
  // key_number < 1 is tested first, so the cast to size_t never turns a negative number into a
  // huge index.
  if (key_number < 1 || static_cast<size_t>(key_number) > keys.size())
    return nullptr;
  // The pointer stays valid only while `keys` is not changed.
  return &keys[static_cast<size_t>(key_number) - 1];
}

std::string PackageAnswerMessage(const std::string& sign,
                                 const std::string& body) {
  // Plain concatenation: NUL bytes, newlines and a trailing newline of body all stay in the
  // message.
  return "qiv-answer-1\n" + sign + "\n" + body;
}

std::string GameAnswerMessage(const std::string& game_id,
                              const std::string& body) {
  return "qiv-game-1\n" + game_id + "\n" + body;
}

std::string SignValueOfUrl(const std::string& url) {
  // Without "?" there is no query, so a "sign=" in the path never counts.
  const size_t question = url.find('?');
  if (question == std::string::npos) return std::string();
  // The search starts at the "?", so the query ends at the first "#" after it.
  const size_t query_end = url.find('#', question);
  const std::string query = url.substr(
      question + 1, query_end == std::string::npos ? std::string::npos
                                                   : query_end - question - 1);
  size_t start = 0;
  for (;;) {
    size_t amp = query.find('&', start);
    const std::string pair = query.substr(
        start, amp == std::string::npos ? std::string::npos : amp - start);
    // Comparing the first five characters matches the name exactly and case-sensitively: "design="
    // starts with 'd', "signx=" has 'x' where '=' must be; the first match wins.
    if (pair.compare(0, 5, "sign=") == 0) return pair.substr(5);
    // The last pair has been checked and none was named sign.
    if (amp == std::string::npos) return std::string();
    start = amp + 1;
  }
}

// Upper-case hex fails: only '0'-'9' and 'a'-'f' pass.
bool IsDigestText(const std::string& text) {
  if (text.size() != 64) return false;
  for (char c : text)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

const char* AnswerVerdictText(AnswerVerdict verdict) {
  switch (verdict) {
    case AnswerVerdict::kGood:
      return "good";
    case AnswerVerdict::kNoHeader:
      return "no header";
    case AnswerVerdict::kMalformedHeader:
      return "malformed header";
    case AnswerVerdict::kUnknownKey:
      return "unknown key";
    case AnswerVerdict::kBadSignature:
      return "bad signature";
    case AnswerVerdict::kBadKey:
      return "bad key";
    case AnswerVerdict::kNoProvider:
      return "no provider";
  }
  // Reached only for a value outside the listed enumerators.
  return "?";
}

AnswerVerdict VerifyAnswer(const std::vector<std::string>& keys,
                           const std::string& header_value,
                           const std::string& message) {
  // An empty value is told apart from a header that is present but cannot be parsed.
  if (header_value.empty()) return AnswerVerdict::kNoHeader;
  SignatureHeader header;
  if (!ParseSignatureHeader(header_value, &header))
    return AnswerVerdict::kMalformedHeader;
  const std::string* key = SelectAnswerKey(keys, header.key_number);
  if (key == nullptr) return AnswerVerdict::kUnknownKey;
  switch (util::VerifyRsaSha256(*key, message, header.signature)) {
    case util::RsaVerifyResult::kGood:
      return AnswerVerdict::kGood;
    case util::RsaVerifyResult::kBadSignature:
      return AnswerVerdict::kBadSignature;
    case util::RsaVerifyResult::kBadKey:
      return AnswerVerdict::kBadKey;
    case util::RsaVerifyResult::kNoProvider:
      return AnswerVerdict::kNoProvider;
  }
  // A result outside the listed ones counts as a bad signature, so it is never reported as good.
  return AnswerVerdict::kBadSignature;
}

}  // namespace server
