/*
 * Table tests for the answer-signature helpers, one row per input with its expected result, and a
 * test that runs VerifyAnswer against files signed outside the installer. The fixtures are read
 * from the QIV_SIGNATURE_FIXTURES folder in its Windows path form. Each failing row is reported
 * with its input or name through the streamed message.
 */
#include "server/answer_signature.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "testing/test_folder.h"
#include "testing/wine_path.h"

namespace server {
namespace {

TEST(AnswerSignatureTest, DecodeBase64Table) {
  const struct {
    const char* text;
    bool ok;
    std::string bytes;
  } cases[] = {
      {"", true, ""},
      {"QQ==", true, "A"},
      {"QUI=", true, "AB"},
      {"QUJD", true, "ABC"},
      {"+/8A", true, std::string("\xfb\xff\x00", 3)},
      {"QQ", false, ""},        // padding missing
      {"QQ=", false, ""},       // short
      {"QQ===", false, ""},     // too much
      {"QR==", false, ""},      // unused bits set: not the canonical text
      {"QUJ=", false, ""},      // likewise
      {"Q===", false, ""},      // six bits are no byte
      {"====", false, ""},      //
      {"Q=Q=", false, ""},      // padding inside
      {"QQ==QUJD", false, ""},  // text after padding
      {"QU JD", false, ""},     // space inside
      {" QUJD", false, ""},     // space around: the caller trims
      {"QUJD\n", false, ""},    //
      {"-_8A", false, ""},      // the URL alphabet
      {"QUJ\x80", false, ""},   // not ASCII
  };
  // The expected bytes are compared only on success, since DecodeBase64 leaves them unspecified on
  // failure.
  for (const auto& c : cases) {
    std::string bytes;
    EXPECT_EQ(c.ok, DecodeBase64(c.text, &bytes)) << c.text;
    if (c.ok) {
      EXPECT_EQ(c.bytes, bytes) << c.text;
    }
  }
}

TEST(AnswerSignatureTest, ParseSignatureHeaderTable) {
  // 1368 'A's is the longest text the length check lets through, yet it decodes to 1368 / 4 * 3 =
  // 1026 bytes, so only the byte limit refuses it.
  const std::string max_text(1368, 'A');  // 1026 bytes decoded
  // 1364 characters are 341 groups, 1023 bytes, and "AA==" adds one: exactly 1024, the limit.
  const std::string max_ok = std::string(1364, 'A') + "AA==";  // 1024
  const struct {
    std::string value;
    bool ok;
    int key_number;
    size_t signature_bytes;
  } cases[] = {
      {"1:QUJD", true, 1, 3},
      {"9:QUI=", true, 9, 2},
      {" \t2:QUJD \t", true, 2, 3},  // blanks around the value
      {"1:" + max_ok, true, 1, 1024},
      {"1:" + max_text, false, 0, 0},  // over 1024 bytes
      {"0:QUJD", false, 0, 0},
      {"10:QUJD", false, 0, 0},
      {"01:QUJD", false, 0, 0},
      {"+1:QUJD", false, 0, 0},
      {"-1:QUJD", false, 0, 0},
      {"a:QUJD", false, 0, 0},
      {"1:", false, 0, 0},
      {"1", false, 0, 0},
      {":QUJD", false, 0, 0},
      {"1 :QUJD", false, 0, 0},
      {"1: QUJD", false, 0, 0},
      {"1:QUJD,2:QUJD", false, 0, 0},
      {"1:QU=D", false, 0, 0},
      {"", false, 0, 0},
  };
  for (const auto& c : cases) {
    SignatureHeader header;
    EXPECT_EQ(c.ok, ParseSignatureHeader(c.value, &header)) << c.value;
    // Key number and size are compared only on success, since a failed parse leaves the header
    // unspecified.
    if (!c.ok) continue;
    EXPECT_EQ(c.key_number, header.key_number) << c.value;
    EXPECT_EQ(c.signature_bytes, header.signature.size()) << c.value;
  }
}

TEST(AnswerSignatureTest, SelectAnswerKeyTable) {
  const std::vector<std::string> two = {"first", "second"};
  const std::vector<std::string> none;
  const struct {
    const std::vector<std::string>* keys;
    int number;
    const char* expected;  // nullptr: no key
  } cases[] = {
      {&two, 1, "first"}, {&two, 2, "second"}, {&two, 3, nullptr},
      {&two, 0, nullptr}, {&two, -1, nullptr}, {&none, 1, nullptr},
  };
  for (const auto& c : cases) {
    const std::string* key = SelectAnswerKey(*c.keys, c.number);
    // A null result becomes the text "(none)", so a found key and a missing one compare as strings
    // in one EXPECT_EQ.
    const std::string found = key == nullptr ? "(none)" : *key;
    EXPECT_EQ(c.expected == nullptr ? "(none)" : c.expected, found) << c.number;
  }
}

// The rows cover a sign after "#" (outside the query), duplicates (the first wins), an empty value
// and the upper-case name, which does not match.
TEST(AnswerSignatureTest, SignValueOfUrlTable) {
  const struct {
    const char* url;
    const char* sign;
  } cases[] = {
      {"http://h/infor?a=1&sign=ABC&b=2", "ABC"},
      {"http://h/infor?sign=ABC", "ABC"},
      {"http://h/infor?sign=a%2Bb%3D", "a%2Bb%3D"},  // as sent, not decoded
      {"http://h/infor?design=X&sign=Y", "Y"},
      {"http://h/infor?design=X", ""},
      {"http://h/infor?signx=X&xsign=Z", ""},
      {"http://h/infor?sign=first&sign=second", "first"},
      {"http://h/infor?sign=", ""},
      {"http://h/infor?a=1&sign=ABC#sign=frag", "ABC"},
      {"http://h/infor?a=1#x&sign=frag", ""},
      {"http://h/sign=ABC", ""},  // in the path, not the query
      {"http://h/infor?SIGN=ABC", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(c.sign, SignValueOfUrl(c.url)) << c.url;
}

TEST(AnswerSignatureTest, IsDigestTextTable) {
  // The rows shorten, lengthen or change the last character of this all-valid text.
  const std::string good(64, 'a');
  const struct {
    std::string text;
    bool ok;
  } cases[] = {
      {"0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef",
       true},
      {good, true},
      {good.substr(1), false},
      {good + "0", false},
      {std::string(63, 'a') + "A", false},
      {std::string(63, 'a') + "g", false},
      {std::string(63, 'a') + " ", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(c.ok, IsDigestText(c.text)) << c.text;
}

// The byte layout the server signs; a separator or a prefix out of place
// would fail every signature.
TEST(AnswerSignatureTest, Messages) {
  // The trailing newline of body stays part of the message; nothing is trimmed.
  EXPECT_EQ(std::string("qiv-answer-1\nS1\n{\"a\":1}\n"),
            PackageAnswerMessage("S1", "{\"a\":1}\n"));
  // The length 16 keeps the embedded NUL: 11 bytes of prefix, 2 of id, 1 newline, 2 of body.
  EXPECT_EQ(std::string("qiv-game-1\n42\n\0x", 16),
            GameAnswerMessage("42", std::string("\0x", 2)));
}

// Reads one fixture file by name from the signature fixtures folder.
std::string Fixture(const wchar_t* name) {
  return ReadTestFile(testing_support::WindowsPathOf(QIV_SIGNATURE_FIXTURES) +
                      L"\\" + name);
}

// Signed with openssl by testing/make_signature_fixtures.py.
TEST(AnswerSignatureTest, VerifyAnswerWithFixedVectors) {
  const std::string key1 = Fixture(L"key1.blob");
  const std::string key2 = Fixture(L"key2.blob");
  const std::string body = Fixture(L"body.json");
  const std::string sign = Fixture(L"sign.txt");
  const std::string game_id = Fixture(L"game_id.txt");
  const std::string header1 = Fixture(L"package_key1.header");
  const std::string header2 = Fixture(L"package_key2.header");
  const std::string header_other = Fixture(L"package_other.header");
  const std::string game_header = Fixture(L"game_key2.header");
  const std::string package = PackageAnswerMessage(sign, body);
  // The message built here must equal the one the fixtures were signed over before any verdict can
  // mean anything.
  ASSERT_EQ(Fixture(L"package.msg"), package);
  const std::string game = GameAnswerMessage(game_id, body);
  const std::vector<std::string> both = {key1, key2};
  const std::vector<std::string> only1 = {key1};
  // key2 sits in slot 1 here, so header1 is checked against the wrong key and fails as a bad
  // signature, not as an unknown key.
  const std::vector<std::string> swapped = {key2, key1};
  // A key entry that is no key blob still passes key selection and reaches the CryptoAPI, which
  // gives kBadKey.
  const std::vector<std::string> junk = {"not a key"};
  std::string flipped_body = body;
  // Changes one bit of byte 10 of the body, enough to break a signature over it.
  flipped_body[10] ^= 0x20;
  // A signature bit flipped, the base64 kept well formed: the first
  // character after "1:" moves by one letter.
  std::string flipped_header = header1;
  flipped_header[2] = flipped_header[2] == 'A' ? 'B' : 'A';

  // "key 3" swaps only the digit, so the number is outside both lists. "bare signature" drops
  // "N:". "damaged base64" loses its last character, leaving a length that is not a multiple of
  // four.
  const struct {
    const char* name;
    const std::vector<std::string>* keys;
    std::string header, message;
    AnswerVerdict expected;
  } cases[] = {
      {"key 1", &both, header1, package, AnswerVerdict::kGood},
      {"key 2", &both, header2, package, AnswerVerdict::kGood},
      {"game answer", &both, game_header, game, AnswerVerdict::kGood},
      {"blanks around", &both, " " + header1 + "\t", package,
       AnswerVerdict::kGood},
      {"body changed", &both, header1, PackageAnswerMessage(sign, flipped_body),
       AnswerVerdict::kBadSignature},
      {"other sign value", &both, header1, PackageAnswerMessage("x", body),
       AnswerVerdict::kBadSignature},
      {"package signature on the game answer", &both, header2,
       GameAnswerMessage(sign, body), AnswerVerdict::kBadSignature},
      {"signature changed", &both, flipped_header, package,
       AnswerVerdict::kBadSignature},
      {"untrusted key", &both, header_other, package,
       AnswerVerdict::kBadSignature},
      {"keys in the other order", &swapped, header1, package,
       AnswerVerdict::kBadSignature},
      {"key 2 not configured", &only1, header2, package,
       AnswerVerdict::kUnknownKey},
      {"key 3", &both, "3" + header1.substr(1), package,
       AnswerVerdict::kUnknownKey},
      {"no header", &both, "", package, AnswerVerdict::kNoHeader},
      {"bare signature", &both, header1.substr(2), package,
       AnswerVerdict::kMalformedHeader},
      {"damaged base64", &both, header1.substr(0, header1.size() - 1), package,
       AnswerVerdict::kMalformedHeader},
      {"bad key blob", &junk, header1, package, AnswerVerdict::kBadKey},
  };
  // Each row runs the whole path: header parse, key selection, then the CryptoAPI check.
  for (const auto& c : cases)
    EXPECT_EQ(c.expected, VerifyAnswer(*c.keys, c.header, c.message)) << c.name;
}

}  // namespace
}  // namespace server
