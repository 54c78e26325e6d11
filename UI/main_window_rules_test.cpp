#include "UI/main_window_rules.h"

#include <gtest/gtest.h>

namespace ui {
namespace {

TEST(SysCommandTest, Table) {
  struct Case {
    WPARAM command;
    SysCommandAction action;
  } cases[] = {
      {SC_MAXIMIZE, SysCommandAction::kSwallow},
      // A double click on a caption sends SC_MAXIMIZE with low bits set.
      {SC_MAXIMIZE | 2, SysCommandAction::kSwallow},
      {SC_RESTORE, SysCommandAction::kRepaintThenDefault},
      {SC_CLOSE, SysCommandAction::kCloseRequest},
      {SC_MINIMIZE, SysCommandAction::kDefault},
      {SC_MOVE | 2, SysCommandAction::kDefault},
      {SC_KEYMENU, SysCommandAction::kDefault},
      {SC_SIZE, SysCommandAction::kDefault},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.action, DecideSysCommand(c.command)) << std::hex << c.command;
}

}  // namespace
}  // namespace ui
