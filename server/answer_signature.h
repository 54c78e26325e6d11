// The signature of the product server's answers: the "X-Qiv-Signature:
// N:BASE64" response header, the message each answer's signature covers,
// and the verdict over a header, a message and the key list
// (answer_keys.h). N names the key (1 = the first of the list); BASE64 is
// an RSASSA-PKCS1-v1_5 SHA-256 signature, big-endian as openssl writes it.
// Pure functions, any thread; only VerifyAnswer asks the CryptoAPI.
#pragma once

#include <string>
#include <vector>

namespace server {

// The header's value arrives through net::HttpTransfer::kSignatureHeader.

// Strict standard base64 (RFC 4648 alphabet "+/", "=" padding to a multiple
// of four characters, unused bits of the last character zero). No
// whitespace anywhere: the caller trims it. "" decodes to no bytes. On
// false `*bytes` is unspecified.
bool DecodeBase64(const std::string& text, std::string* bytes);

constexpr size_t kMaxSignatureBytes = 1024;

struct SignatureHeader {
  int key_number = 0;     // 1..9
  std::string signature;  // decoded: 1..kMaxSignatureBytes bytes
};

// Parses a header value "N:BASE64". Spaces and tabs around the whole value
// are ignored (HTTP allows them there), none inside. N is one digit 1..9
// (no sign, no leading zero); BASE64 as DecodeBase64, not empty, at most
// kMaxSignatureBytes decoded. False leaves `*out` unspecified.
bool ParseSignatureHeader(const std::string& value, SignatureHeader* out);

// The key of `key_number` (1 = keys[0]), or nullptr when there is none.
// The pointer is into `keys`.
const std::string* SelectAnswerKey(const std::vector<std::string>& keys,
                                   int key_number);

// "qiv-answer-1\n" + sign + "\n" + body: what the package answer's
// signature covers. `sign` is the request's sign= value exactly as sent
// (SignValueOfUrl); `body` the answer's bytes exactly as received.
std::string PackageAnswerMessage(const std::string& sign,
                                 const std::string& body);

// "qiv-game-1\n" + game_id + "\n" + body: what the game-center answer's
// signature covers; `game_id` is the <G> of the request path
// /games/simulator/<G>.
std::string GameAnswerMessage(const std::string& game_id,
                              const std::string& body);

// The value of the query parameter named exactly "sign" of `url` (the
// first one, if there are several), exactly as sent: not percent-decoded.
// Empty when there is none ("design=" and "signx=" are other parameters).
// The query ends at "#".
std::string SignValueOfUrl(const std::string& url);

// True for exactly 64 lower-case hexadecimal digits (the "fileSha256",
// "rcFileSha256" and preload "sha256" values).
bool IsDigestText(const std::string& text);

enum class AnswerVerdict {
  kGood,
  kNoHeader,
  kMalformedHeader,
  kUnknownKey,
  kBadSignature,
  kBadKey,
  kNoProvider,
};

// Short words for the log: "good", "no header", "malformed header",
// "unknown key", "bad signature", "bad key", "no provider".
const char* AnswerVerdictText(AnswerVerdict verdict);

// The verdict on an answer whose signature header had `header_value` ("" =
// no header) and whose signed message is `message`. The caller decides
// whether to verify at all (empty `keys` = the build takes answers
// unsigned); with empty keys a header gives kUnknownKey. Uses the CryptoAPI
// (util::VerifyRsaSha256).
AnswerVerdict VerifyAnswer(const std::vector<std::string>& keys,
                           const std::string& header_value,
                           const std::string& message);

}  // namespace server
