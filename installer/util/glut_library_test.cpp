#include "installer/util/glut_library.h"

#include <windows.h>

#include <gtest/gtest.h>

#include "installer/util/file_util.h"
#include "testing/test_folder.h"

namespace util {

namespace {

// The embedded library is the freeglut DLL of this build: written out, it
// loads and exports the two entry points the OpenGL probe calls.
TEST(GlutLibraryTest, WrittenLibraryLoads) {
  TestFolder folder;
  std::wstring target = folder.Child(L"glut32.dll");
  ASSERT_TRUE(WriteGlutLibrary(target));
  HMODULE library = LoadLibraryW(target.c_str());
  ASSERT_NE(nullptr, library) << GetLastError();
  EXPECT_NE(nullptr,
            reinterpret_cast<void*>(GetProcAddress(library, "glutInit")));
  EXPECT_NE(nullptr, reinterpret_cast<void*>(
                         GetProcAddress(library, "glutCreateWindow")));
  FreeLibrary(library);
}

// The probe's copy: a new folder of its own each time below the parent,
// loadable by full path, gone after Remove; nothing else in the parent (a
// glut32.dll of someone else's there included) is touched.
TEST(GlutLibraryTest, ProbeLibraryLivesInAFreshFolderOfItsOwn) {
  TestFolder parent;
  const std::wstring marker = parent.Child(L"glut32.dll");
  ASSERT_TRUE(WriteTestFile(marker, "someone else's library"));
  std::wstring first_folder;
  {
    ProbeLibrary first;
    ASSERT_TRUE(first.Create(parent.path()));
    ProbeLibrary second;
    ASSERT_TRUE(second.Create(parent.path() + L"\\"));
    first_folder = first.folder();
    EXPECT_NE(first.folder(), second.folder());
    EXPECT_EQ(parent.path() + L"\\",
              first.folder().substr(0, parent.path().size() + 1));
    EXPECT_EQ(first.folder() + L"\\glut32.dll", first.library_path());
    EXPECT_GT(ReadTestFile(first.library_path()).size(), 100000u);
    HMODULE library = LoadLibraryExW(first.library_path().c_str(), nullptr,
                                     LOAD_WITH_ALTERED_SEARCH_PATH);
    ASSERT_NE(nullptr, library) << GetLastError();
    EXPECT_NE(nullptr,
              reinterpret_cast<void*>(GetProcAddress(library, "glutInit")));
    FreeLibrary(library);
    first.Remove();
    EXPECT_FALSE(PathExists(first_folder));
    EXPECT_TRUE(first.library_path().empty());
  }
  EXPECT_EQ("someone else's library", ReadTestFile(marker));
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW(parent.Child(L"QivGlProbe*").c_str(), &found);
  EXPECT_EQ(INVALID_HANDLE_VALUE, search) << "a probe folder was left";
  if (search != INVALID_HANDLE_VALUE) FindClose(search);
}

// An existing file of that name is never opened, let alone overwritten.
TEST(GlutLibraryTest, ExistingFileIsNeverOverwritten) {
  TestFolder folder;
  const std::wstring target = folder.Child(L"glut32.dll");
  ASSERT_TRUE(WriteTestFile(target, "marker"));
  EXPECT_FALSE(WriteGlutLibrary(target));
  EXPECT_EQ("marker", ReadTestFile(target));
}

TEST(GlutLibraryTest, ProbeFolderParentExists) {
  const std::wstring parent = ProbeFolderParent();
  ASSERT_FALSE(parent.empty());
  EXPECT_NE(L'\\', parent.back());
  EXPECT_TRUE(IsExistingFolder(parent));
}

TEST(GlutLibraryTest, UnwritableTargetFails) {
  EXPECT_FALSE(WriteGlutLibrary(L"Z:\\no\\such\\folder\\glut32.dll"));
}

}  // namespace

}  // namespace util
