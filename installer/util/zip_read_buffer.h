// Buffered reading under minizip.
//
// minizip reads the archive's headers a byte at a time (every 16- and
// 32-bit field of every central and local header is a one-byte read), and
// each read through the plain Win32 functions is a ReadFile: some two
// hundred system calls for each item of a ZIP, more time than inflating and
// writing a small file takes. ZipReadBuffer puts a buffer between minizip
// and the functions that do the reading, so that those reads are served
// from memory and the file is read in pieces of kBufferSize.
#pragma once

#include <cstddef>

#include "ioapi.h"

namespace util {

class ZipReadBuffer {
 public:
  static constexpr size_t kBufferSize = 64 << 10;

  // |inner| (for example from fill_win32_filefunc64W) does the reading,
  // seeking and writing; it is copied.
  explicit ZipReadBuffer(const zlib_filefunc64_def& inner);
  ZipReadBuffer(const ZipReadBuffer&) = delete;
  ZipReadBuffer& operator=(const ZipReadBuffer&) = delete;

  // The functions to give unzOpen2_64. They refer to this object, which
  // must outlive every file opened through them. Each open file has its own
  // buffer, so one ZipReadBuffer may serve several files; each file is used
  // by one thread at a time (as minizip uses it).
  zlib_filefunc64_def* functions() { return &functions_; }

 private:
  struct Stream;

  static voidpf ZCALLBACK Open(voidpf opaque, const void* filename, int mode);
  static uLong ZCALLBACK Read(voidpf opaque, voidpf stream, void* buf,
                              uLong size);
  static uLong ZCALLBACK Write(voidpf opaque, voidpf stream, const void* buf,
                               uLong size);
  static ZPOS64_T ZCALLBACK Tell(voidpf opaque, voidpf stream);
  static long ZCALLBACK Seek(voidpf opaque, voidpf stream, ZPOS64_T offset,
                             int origin);
  static int ZCALLBACK Close(voidpf opaque, voidpf stream);
  static int ZCALLBACK Error(voidpf opaque, voidpf stream);

  zlib_filefunc64_def inner_;
  zlib_filefunc64_def functions_;
};

}  // namespace util
