/*
 * Wraps a minizip file-function table so reads are served from a buffer kept per stream. The
 * constructor points each entry at a static function here, with opaque set to the copied inner
 * table. Each opened Stream keeps its own logical position and one cached piece of the file. Seek
 * and Tell only move or report that position; the inner file is sought only before an inner read,
 * before a write, and for seeks from the end.
 */
#include "installer/util/zip_read_buffer.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace util {

// One open file: the inner stream, the logical position and the buffered
// piece of the file (|length| bytes from |start|).
struct ZipReadBuffer::Stream {
  voidpf inner = nullptr;
  // This is the position minizip sees; the inner file's own position can differ, so every inner
  // read or write is preceded by a seek to it.
  ZPOS64_T position = 0;
  ZPOS64_T start = 0;
  size_t length = 0;
  unsigned char buffer[kBufferSize];
};

namespace {

// Valid only for the table built by the constructor, whose opaque is &inner_.
const zlib_filefunc64_def& InnerOf(voidpf opaque) {
  return *static_cast<const zlib_filefunc64_def*>(opaque);
}

}  // namespace

ZipReadBuffer::ZipReadBuffer(const zlib_filefunc64_def& inner) : inner_(inner) {
  functions_.zopen64_file = &ZipReadBuffer::Open;
  functions_.zread_file = &ZipReadBuffer::Read;
  functions_.zwrite_file = &ZipReadBuffer::Write;
  functions_.ztell64_file = &ZipReadBuffer::Tell;
  functions_.zseek64_file = &ZipReadBuffer::Seek;
  functions_.zclose_file = &ZipReadBuffer::Close;
  functions_.zerror_file = &ZipReadBuffer::Error;
  // The table points into this object, so it must stay in place while files are open.
  functions_.opaque = &inner_;
}

voidpf ZCALLBACK ZipReadBuffer::Open(voidpf opaque, const void* filename,
                                     int mode) {
  const zlib_filefunc64_def& inner = InnerOf(opaque);
  // Each Stream carries a kBufferSize buffer; if allocation fails, the open returns null.
  Stream* stream = new (std::nothrow) Stream;
  if (!stream) return nullptr;
  stream->inner = inner.zopen64_file(inner.opaque, filename, mode);
  if (!stream->inner) {
    delete stream;
    return nullptr;
  }
  return stream;
}

uLong ZCALLBACK ZipReadBuffer::Read(voidpf opaque, voidpf stream_ptr, void* buf,
                                    uLong size) {
  const zlib_filefunc64_def& inner = InnerOf(opaque);
  Stream* stream = static_cast<Stream*>(stream_ptr);
  unsigned char* out = static_cast<unsigned char*>(buf);
  uLong done = 0;
  while (done < size) {
    const ZPOS64_T pos = stream->position;
    // A hit. For example, with start 0, length 65536 and position 65533, a 4-byte read copies 3
    // bytes. Position 65536 then misses, and the loop refills from there for the last byte.
    if (pos >= stream->start && pos < stream->start + stream->length) {
      const size_t offset = static_cast<size_t>(pos - stream->start);
      const size_t n = std::min<size_t>(size - done, stream->length - offset);
      std::memcpy(out + done, stream->buffer + offset, n);
      stream->position += n;
      done += static_cast<uLong>(n);
      continue;
    }
    // Seek and Tell never move the inner file, so it is positioned here before each inner read.
    if (inner.zseek64_file(inner.opaque, stream->inner, pos,
                           ZLIB_FILEFUNC_SEEK_SET) != 0)
      break;
    // A remainder of at least kBufferSize bypasses the buffer and gets one inner read, even a
    // short one. The cached piece is kept, since reading doesn't change the file.
    if (size - done >= kBufferSize) {
      // A large read goes straight into the caller's buffer.
      const uLong got = inner.zread_file(inner.opaque, stream->inner,
                                         out + done, size - done);
      stream->position += got;
      done += got;
      break;
    }
    stream->length = 0;
    const uLong got =
        inner.zread_file(inner.opaque, stream->inner, stream->buffer,
                         static_cast<uLong>(kBufferSize));
    // A short read gives a short piece. For example, position 299990 in a 300000-byte file gives
    // 10 bytes; the next pass copies them, then reads 0 and stops.
    stream->start = pos;
    stream->length = got;
    if (got == 0) break;  // the end of the file, or a read error (Error tells)
  }
  return done;
}

uLong ZCALLBACK ZipReadBuffer::Write(voidpf opaque, voidpf stream_ptr,
                                     const void* buf, uLong size) {
  const zlib_filefunc64_def& inner = InnerOf(opaque);
  Stream* stream = static_cast<Stream*>(stream_ptr);
  stream->length = 0;  // the buffered piece may be stale now
  // A write goes to the logical position, and that position then advances by what was actually
  // written.
  if (inner.zseek64_file(inner.opaque, stream->inner, stream->position,
                         ZLIB_FILEFUNC_SEEK_SET) != 0)
    return 0;
  const uLong written =
      inner.zwrite_file(inner.opaque, stream->inner, buf, size);
  stream->position += written;
  return written;
}

ZPOS64_T ZCALLBACK ZipReadBuffer::Tell(voidpf, voidpf stream_ptr) {
  return static_cast<Stream*>(stream_ptr)->position;
}

long ZCALLBACK ZipReadBuffer::Seek(voidpf opaque, voidpf stream_ptr,
                                   ZPOS64_T offset, int origin) {
  const zlib_filefunc64_def& inner = InnerOf(opaque);
  Stream* stream = static_cast<Stream*>(stream_ptr);
  switch (origin) {
    case ZLIB_FILEFUNC_SEEK_SET:
      // SET and CUR cannot fail. A position past the end only makes later reads return fewer
      // bytes.
      stream->position = offset;
      return 0;
    case ZLIB_FILEFUNC_SEEK_CUR:
      stream->position += offset;
      return 0;
    case ZLIB_FILEFUNC_SEEK_END: {
      // Only the file knows where it ends.
      if (inner.zseek64_file(inner.opaque, stream->inner, offset, origin) != 0)
        return -1;
      const ZPOS64_T end = inner.ztell64_file(inner.opaque, stream->inner);
      // An all-ones value is how the inner tell reports failure.
      if (end == static_cast<ZPOS64_T>(-1)) return -1;
      stream->position = end;
      return 0;
    }
    default:
      return -1;
  }
}

int ZCALLBACK ZipReadBuffer::Close(voidpf opaque, voidpf stream_ptr) {
  const zlib_filefunc64_def& inner = InnerOf(opaque);
  Stream* stream = static_cast<Stream*>(stream_ptr);
  // The Stream is freed whatever the inner close returns, and that result is passed on.
  const int res = inner.zclose_file(inner.opaque, stream->inner);
  delete stream;
  return res;
}

int ZCALLBACK ZipReadBuffer::Error(voidpf opaque, voidpf stream_ptr) {
  const zlib_filefunc64_def& inner = InnerOf(opaque);
  // A Read that stopped short leaves its cause in the inner file's error state, which is reported
  // here.
  return inner.zerror_file(inner.opaque,
                           static_cast<Stream*>(stream_ptr)->inner);
}

}  // namespace util
