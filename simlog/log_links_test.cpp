// The log folder against real links (testing/archive_fixtures.py --links:
// Unix symbolic links that wine shows as reparse points). The log writer
// runs elevated in a folder a normal user controls: a link there must not
// lead it to create or delete log files elsewhere.
#include <windows.h>

#include <cstdlib>
#include <string>

#include "gtest/gtest.h"
#include "simlog/log_file.h"

namespace simlog {
namespace {

std::string Links() {
  const char* fixtures = std::getenv("QIV_ARCHIVE_FIXTURES");
  return fixtures == nullptr ? std::string()
                             : std::string(fixtures) + "\\links";
}

TEST(LogLinksTest, NoLogThroughALink) {
  const std::string links = Links();
  ASSERT_FALSE(links.empty()) << "run through archive_fixtures.py --links";
  // The folder itself a link, or a folder below one.
  EXPECT_EQ("", ChooseLogFile(links + "\\walk\\inner"));
  EXPECT_EQ("", ChooseLogFile(links + "\\walk\\inner\\logs"));
  const DWORD attributes =
      GetFileAttributesA((links + "\\victim\\logs").c_str());
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, attributes)
      << "a log folder was made in the link's target";
  // A plain folder takes its log as before.
  const std::string chosen = ChooseLogFile(links + "\\walk\\plain");
  EXPECT_EQ(0u, chosen.find(links + "\\walk\\plain\\")) << chosen;
}

}  // namespace
}  // namespace simlog
