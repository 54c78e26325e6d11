/*
 * Copies the compiled key table of the chosen host set into strings, reading entries until one
 * whose size is zero ends the list.
 */
#include "server/answer_keys.h"

#include "qiv_answer_keys.h"

namespace server {

std::vector<std::string> AnswerKeyBlobs(bool test_hosts) {
  const QivAnswerKeyBlob* entry = test_hosts ? kTestAnswerKeys : kAnswerKeys;
  std::vector<std::string> blobs;
  for (; entry->size != 0; ++entry)
    blobs.emplace_back(reinterpret_cast<const char*>(entry->bytes),
                       entry->size);
  return blobs;
}

}  // namespace server
