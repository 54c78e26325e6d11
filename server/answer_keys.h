// The answer keys of the deployment data (server/deployment.ini), compiled
// in as CryptoAPI PUBLICKEYBLOBs by server/answer_keys.py at configure time.
// Any thread.
#pragma once

#include <string>
#include <vector>

namespace server {

// The key blobs of the test hosts ("-unExternalQiv:") when `test_hosts`,
// else of the production hosts; element 0 is key 1. Empty when the
// deployment names no keys for that host set: its answers are then taken
// unsigned.
std::vector<std::string> AnswerKeyBlobs(bool test_hosts);

}  // namespace server
