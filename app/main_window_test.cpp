/*
 * Checks that MainWindowDescriptionFor turns each language index into the window description
 * resource name listed beside it in the table.
 */
#include "app/main_window.h"

#include <string>

#include "gtest/gtest.h"

TEST(MainWindowTest, DescriptionFollowsLanguageIndex) {
  const struct {
    int language_index;
    const wchar_t* description;
  } cases[] = {
      {0, L"UIMAINWINDOW"},    {1, L"ENGUIMAINWINDOW"},  {2, L"KRUIMainWindow"},
      {3, L"JPUIMainWindow"},  {4, L"VNUIMainWindow"},   {5, L"RUUIMainWindow"},
      {6, L"ENGUIMAINWINDOW"}, {-1, L"ENGUIMAINWINDOW"},
  };
  // Indexes 1, 6 and -1 all expect the English description, which covers values on both sides of
  // the known range.
  for (const auto& c : cases) {
    EXPECT_EQ(std::wstring(app::MainWindowDescriptionFor(c.language_index)),
              c.description)
        << "language index " << c.language_index;
  }
}
