// Byte-range rules of the transfers: the Range header a request sends and
// what a 206 answer says about the whole file.
//
// Ranges are closed ("bytes=<first>-<last>"): the answer then ends where the
// range ends. An open range ("bytes=<first>-") makes the server send the
// rest of the file into a connection that is closed once the range is
// written; closing such a request makes WinINet (wine's at least) read the
// unread rest off the connection first, which costs as long as downloading
// it. The range probe asks for the first byte only, for the same reason.
#pragma once

#include <windows.h>

#include <string>

namespace net {

// "Range:bytes=<first>-<last>\r\n" for [begin, end); end > begin.
std::string RangeHeader(DWORD begin, DWORD end);

// Reads the Content-Range of a 206 answer to a range request that began at
// `request_begin` and announced `content_length` bytes. The answer is usable
// only when it reads "bytes <first>-<last>/<total>" (decimal numbers; the
// unit in any case) with <first> the byte asked for, <last> - <first> + 1
// equal to the content length, and <total> beyond <last> and below 4 GiB.
// Then `*whole_size` = <total> and the result is true.
//
// Anything else (no header, "bytes 0-0/*", garbage, a total not beyond the
// last byte, another first byte) says nothing reliable about the file: the
// result is false and the server counts as not serving ranges, so the
// install pack comes as a single stream. The size is never guessed from
// `request_begin + content_length`.
bool ParseRangeAnswer(const std::wstring& content_range, DWORD request_begin,
                      DWORD content_length, DWORD* whole_size);

}  // namespace net
