#include "installer/opengl_probe.h"

#include <gtest/gtest.h>

namespace installer {
namespace {

// The first character decides; an empty text passes, a non-digit counts 0.
TEST(OpenGlProbeTest, FirstDigitRule) {
  struct Case {
    const char* version;
    unsigned major;
    bool too_old;
  };
  const Case cases[] = {
      {"4.5 (Compatibility Profile) Mesa 22.3.6", 4, false},
      {"1.1.0", 1, true},
      {"1.4.0 - Build 8.14.10.1930", 1, true},
      {"2.1.2", 2, false},
      {"3.3.0 NVIDIA 340.52", 3, false},
      {"0.9", 0, true},
      {"9.9", 9, false},
      {"", 0, false},
      {"OpenGL ES 3.2", 0, true},
      {" 4.5", 0, true},
      // Only one character is read: a two-digit major counts as its first.
      {"10.0", 1, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.major, OpenGlMajorDigit(c.version)) << c.version;
    EXPECT_EQ(c.too_old, IsOpenGlTooOld(c.version)) << c.version;
  }
  EXPECT_EQ(MsgGraphicsDriver, OpenGlFailure().message);
  EXPECT_EQ("OpenGL Version", OpenGlFailure().kind);
}

}  // namespace
}  // namespace installer
