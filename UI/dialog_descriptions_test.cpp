// The dialogs' window descriptions as the program carries them: every
// control the dialog code binds exists in both languages, each language
// spells the small-font attribute its own way, the support address is the
// product's, and the agreement text has its structure.
#include <gtest/gtest.h>

#include <tinyxml.h>
#include <string>

#include "UI/update_dialog_rules.h"
#include "server/product_data.h"
#include "uikit/description.h"

namespace ui {
namespace {

// Scans only the root's direct children, not deeper elements. It returns the last match and counts
// every match in *count, so callers spot duplicates by checking for a count of 1.
const TiXmlElement* FindById(const TiXmlElement* root, const char* id,
                             int* count) {
  const TiXmlElement* found = nullptr;
  *count = 0;
  for (const TiXmlElement* e = root->FirstChildElement(); e != nullptr;
       e = e->NextSiblingElement()) {
    const char* value = e->Attribute("id");
    if (value != nullptr && std::string(value) == id) {
      found = e;
      ++*count;
    }
  }
  return found;
}

// Casts each wide character to char, which is faithful only for ASCII text such as the resource
// names and control ids used here.
std::string Narrow(const wchar_t* text) {
  std::string out;
  for (const wchar_t* p = text; *p != L'\0'; ++p) out += static_cast<char>(*p);
  return out;
}

TEST(DialogDescriptionsTest, UpdateDialogHasEveryControlOnceInBothLanguages) {
  // Each language must carry its own small-font attribute and must lack the other language's
  // spelling of it.
  const struct {
    const wchar_t* name;
    const char* small_font;
    const char* other_spelling;
  } cases[] = {{L"UICANNOTDOWN", "samllerfont", "samllfont"},
               {L"ENGUICANNOTDOWN", "samllfont", "samllerfont"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(Narrow(c.name));
    uikit::WindowDescription description;
    ASSERT_TRUE(description.LoadFromResource(c.name));
    const TiXmlElement* root = description.Root();
    ASSERT_NE(nullptr, root);
    int children = 0;
    for (const TiXmlElement* e = root->FirstChildElement(); e != nullptr;
         e = e->NextSiblingElement()) {
      ++children;
    }
    // Together with the check below that each listed id occurs exactly once, an equal child count
    // means the description holds the listed controls and no others.
    EXPECT_EQ(static_cast<int>(kUpdateDialogControlCount), children);
    for (size_t i = 0; i < kUpdateDialogControlCount; ++i) {
      const std::string id = Narrow(kUpdateDialogControls[i]);
      int count = 0;
      EXPECT_NE(nullptr, FindById(root, id.c_str(), &count)) << id;
      EXPECT_EQ(1, count) << id;
    }
    // These three controls are the ones that must use the small font.
    for (const char* id :
         {"id_static_tip4", "id_static_tip5", "id_link_help"}) {
      int count = 0;
      const TiXmlElement* e = FindById(root, id, &count);
      ASSERT_NE(nullptr, e) << id;
      EXPECT_STREQ("1", e->Attribute(c.small_font)) << id;
      EXPECT_EQ(nullptr, e->Attribute(c.other_spelling)) << id;
    }
    int count = 0;
    const TiXmlElement* hint = FindById(root, "id_static_tip4", &count);
    ASSERT_NE(nullptr, hint);
    const std::string title = hint->Attribute("title");
    const std::string email = server::GetProductData().support_email;
    // Guards the substr offset: a title shorter than the address would make it wrap around. For a
    // 40-character title and a 20-character address, the last 20 characters are compared.
    ASSERT_GE(title.size(), email.size());
    EXPECT_EQ(email, title.substr(title.size() - email.size()));
  }
}

TEST(DialogDescriptionsTest, AgreementTextHasItsClausesInBothLanguages) {
  const struct {
    const wchar_t* frame;
    const wchar_t* content;
    const char* clause_six;
    const char* item_ten;
  } cases[] = {{L"UIAGREEMENT", L"UICONTENT", "\n六、", "\n10. "},
               {L"ENGUIAGREEMENT", L"ENGUICONTENT", "\n6. ", "\n10) "}};
  for (const auto& c : cases) {
    SCOPED_TRACE(Narrow(c.content));
    // The frame and the text are separate resources; the frame is checked only for its title
    // control.
    uikit::WindowDescription frame;
    ASSERT_TRUE(frame.LoadFromResource(c.frame));
    ASSERT_NE(nullptr, frame.Root());
    int count = 0;
    EXPECT_NE(nullptr, FindById(frame.Root(), "id_static_tip1", &count));
    uikit::WindowDescription content;
    ASSERT_TRUE(content.LoadFromResource(c.content));
    ASSERT_NE(nullptr, content.Root());
    const TiXmlElement* text =
        FindById(content.Root(), "id_static_tip2", &count);
    ASSERT_NE(nullptr, text);
    EXPECT_STREQ("1", text->Attribute("viewport"));
    const std::string body = text->Attribute("title");
    // An opening paragraph, then 6 clauses, the first with 10 items: 17
    // lines, 16 breaks, the lines kept as written (no indentation).
    size_t breaks = 0;
    for (char ch : body) breaks += ch == '\n' ? 1 : 0;
    EXPECT_EQ(16u, breaks);
    EXPECT_EQ(std::string::npos, body.find("\n "));
    // Both markers begin with a line break, so they match only at a line start, where the sixth
    // clause and the tenth item must begin.
    EXPECT_NE(std::string::npos, body.find(c.clause_six));
    EXPECT_NE(std::string::npos, body.find(c.item_ten));
  }
}

}  // namespace
}  // namespace ui
