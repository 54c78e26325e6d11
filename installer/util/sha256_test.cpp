/*
 * Tests the SHA-256 helpers: Sha256Hex over in-memory strings against fixed digests, and
 * Sha256OfFile over an open handle, checking its status, hex digest and byte count. The fixture
 * writes the content to a fresh file and reopens it with the access a test asks for. The file
 * tests cover chunk sizes around the file size, a file pointer left at the end, an empty file, the
 * cancel flag, and handles that cannot be read or rewound.
 */
#include "installer/util/sha256.h"

#include <windows.h>

#include <atomic>
#include <string>

#include "base/scoped_handle.h"
#include "gtest/gtest.h"
#include "testing/test_folder.h"

namespace util {
namespace {

// Bytes that do not repeat with any small period, so a chunk read twice or
// skipped changes the digest.
std::string Pattern(size_t size) {
  std::string bytes(size, '\0');
  // Each byte is i*7 plus the number of whole 256-byte blocks before i, low 8 bits: i=300 gives
  // 2100+1=2101, & 0xFF = 53. The block term shifts each 256-byte block by one, where i*7 alone
  // would repeat every 256 bytes.
  for (size_t i = 0; i < size; ++i)
    bytes[i] = static_cast<char>((i * 7 + i / 256) & 0xFF);
  return bytes;
}

// kEmptyDigest is shared by the string and file tests for empty input; kPattern3017Digest is what
// every chunk size in the file test must reproduce.
constexpr char kEmptyDigest[] =
    "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";
constexpr char kPattern3017Digest[] =
    "9edd2b202778bd299a396110553a5545b44c29d099cfdee250d38f89175226ad";

// Expected values from Python's hashlib.
TEST(Sha256Test, KnownVectors) {
  // The input is held as std::string so that Pattern's zero bytes (byte 0 is 0) stay part of the
  // hashed data.
  const struct {
    std::string bytes;
    const char* hex;
  } cases[] = {
      {"", kEmptyDigest},
      {"abc",
       "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {Pattern(1024 * 1024 + 1),
       "d2cdfd9e053a4ab3183fa857d537c6041a10b87b960d4a428cdf7c4122c16d55"},
  };
  // On failure the input size is printed in place of the bytes, which identifies the case.
  for (const auto& c : cases)
    EXPECT_EQ(c.hex, Sha256Hex(c.bytes)) << c.bytes.size() << " bytes";
}

// Each test gets its own TestFolder, and each file is data.bin inside it.
class Sha256FileTest : public testing::Test {
 protected:
  // Opens `content` written to a fresh file, with `access`.
  base::ScopedKernelHandle Open(const std::string& content, DWORD access) {
    const std::wstring path = folder_.Child(L"data.bin");
    // EXPECT rather than ASSERT because gtest's ASSERT can only be used in functions returning
    // void; callers check valid() on the returned handle instead.
    EXPECT_TRUE(WriteTestFile(path, content));
    return base::ScopedKernelHandle(
        CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr));
  }
  TestFolder folder_;
};

// Chunks smaller than, equal to and larger than the file, and one that
// leaves a one-byte tail; the file pointer starts at the end, so a hash
// that did not rewind would see nothing.
TEST_F(Sha256FileTest, EveryChunkSizeHashesTheWholeFile) {
  base::ScopedKernelHandle file = Open(Pattern(3017), GENERIC_READ);
  ASSERT_TRUE(file.valid());
  // A chunk of 0 is expected to give the same status, digest and byte count as any other size.
  for (size_t chunk : {size_t{1}, size_t{7}, size_t{1000}, size_t{3016},
                       size_t{3017}, size_t{3018}, size_t{0}}) {
    // Moved to the end before every call, so each call must rewind on its own instead of relying
    // on where the previous call left the pointer.
    SetFilePointer(file.get(), 0, nullptr, FILE_END);
    FileHash hash = Sha256OfFile(file.get(), nullptr, chunk);
    EXPECT_EQ(HashStatus::kOk, hash.status) << chunk;
    EXPECT_EQ(kPattern3017Digest, hash.hex) << chunk;
    // The count is the whole file whatever the chunking: chunk 1000 reads 1000+1000+1000+17, and
    // chunk 3016 reads 3016+1.
    EXPECT_EQ(3017u, hash.bytes) << chunk;
  }
}

TEST_F(Sha256FileTest, EmptyFile) {
  base::ScopedKernelHandle file = Open("", GENERIC_READ);
  // A null cancel flag means no cancellation; the chunk size is left at its default.
  FileHash hash = Sha256OfFile(file.get(), nullptr);
  EXPECT_EQ(HashStatus::kOk, hash.status);
  EXPECT_EQ(kEmptyDigest, hash.hex);
  EXPECT_EQ(0u, hash.bytes);
}

// The flag is already set when the call starts, so hashing stops before the first chunk: no digest
// and zero bytes. Clearing it and hashing the same handle again must then succeed.
TEST_F(Sha256FileTest, CancelIsReadBeforeEachChunk) {
  base::ScopedKernelHandle file = Open(Pattern(3017), GENERIC_READ);
  std::atomic<bool> cancel(true);
  FileHash hash = Sha256OfFile(file.get(), &cancel, 100);
  EXPECT_EQ(HashStatus::kCancelled, hash.status);
  EXPECT_TRUE(hash.hex.empty());
  EXPECT_EQ(0u, hash.bytes);
  cancel = false;
  EXPECT_EQ(HashStatus::kOk, Sha256OfFile(file.get(), &cancel, 100).status);
}

TEST_F(Sha256FileTest, UnreadableHandles) {
  base::ScopedKernelHandle write_only = Open("data", GENERIC_WRITE);
  ASSERT_TRUE(write_only.valid());
  HANDLE pipe_read = nullptr, pipe_write = nullptr;
  // An anonymous pipe: its read end can be read from but not rewound; both ends are wrapped so
  // they are closed when the test ends.
  ASSERT_TRUE(CreatePipe(&pipe_read, &pipe_write, nullptr, 0));
  base::ScopedKernelHandle pipe_in(pipe_read), pipe_out(pipe_write);
  const struct {
    const char* name;
    HANDLE file;
  } cases[] = {
      {"no read access", write_only.get()},
      {"a pipe cannot be rewound", pipe_read},
      {"invalid handle", INVALID_HANDLE_VALUE},
  };
  for (const auto& c : cases) {
    FileHash hash = Sha256OfFile(c.file, nullptr);
    // Each of the three handles must give kReadFailed and an empty digest; the byte count is not
    // checked.
    EXPECT_EQ(HashStatus::kReadFailed, hash.status) << c.name;
    EXPECT_TRUE(hash.hex.empty()) << c.name;
  }
}

}  // namespace
}  // namespace util
