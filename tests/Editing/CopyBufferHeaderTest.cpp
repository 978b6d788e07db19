// The first line of a copy buffer: written per mask and language, read back with its
// tolerance for blanks and letter case.
#include "Editing/ModuleEditors.Items.h"
#include "Platform/Rtl/Classes.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <memory>

namespace kyx {
namespace {

// The caller owns a fresh list each time. ExtractItemMask removes the header line from the list it
// is given, so cases must not share one.
std::unique_ptr<TStringList> Lines(const QStringList& Text) {
  auto lines = std::make_unique<TStringList>();
  for (const QString& line : Text) lines->Add(line);
  return lines;
}

struct THeaderCase {
  const char* Name;
  QStringList Text;
  // When false, the test compares neither Mask nor Language, and the values in such a row only
  // fill the fields.
  bool Found;
  TCodeItemMask Mask;
  TSourceLanguageKind Language;
};

TEST(CopyBufferHeader, ReadsMaskAndLanguage) {
  const QString pseudoUnit = QStringLiteral("unit _Kv_Copy_Buffer_;");
  // Without a language attribute the body decides: a unit heading, even after comments and
  // directives, means Pascal, and other text or no text leaves the language undefined. Nested
  // procedures are the exception, being Pascal without a unit heading.
  const THeaderCase cases[] = {
      {"members with the pseudo unit", {"//KvWIN:MEMBERSCOPY", pseudoUnit}, true, cimClassMembers, lanPascal},
      {"blanks inside the signature", {" // Kv WIN : MEMBERS\tCOPY ", pseudoUnit}, true, cimClassMembers, lanPascal},
      {"lower case", {"//kvwin:memberscopy", pseudoUnit}, true, cimClassMembers, lanPascal},
      {"every mask: class", {"//KvWIN:CLASSCOPY", pseudoUnit}, true, cimClass, lanPascal},
      {"every mask: module", {"//KvWIN:MODULECOPY", pseudoUnit}, true, cimNameSpaceMembers, lanPascal},
      {"every mask: namespace", {"//KvWIN:NAMESPACECOPY", pseudoUnit}, true, cimNameSpace, lanPascal},
      {"every mask: enum", {"//KvWIN:ENUMCOPY", pseudoUnit}, true, cimEnum, lanPascal},
      {"nested procedures without attribute count as Pascal",
       {"//KvWIN:PROCEDURECOPY", "procedure Local;"}, true, cimNestedProcedures, lanPascal},
      {"a comment and a directive before the unit word",
       {"//KvWIN:MEMBERSCOPY", "{ copied }", "{$IFDEF X}", "UNIT _Kv_Copy_Buffer_;"}, true, cimClassMembers, lanPascal},
      {"text that is no unit", {"//KvWIN:MEMBERSCOPY", "procedure Run;"}, true, cimClassMembers, lanUndefined},
      {"an empty body", {"//KvWIN:CLASSCOPY"}, true, cimClass, lanUndefined},
      {"another language's attribute", {"//KvWIN:MEMBERSCOPY;Language=CSharp", pseudoUnit}, true, cimClassMembers,
       lanUndefined},
      {"an unknown signature", {"//KvWIN:FORMCOPY", pseudoUnit}, false, cimClass, lanUndefined},
      {"no header", {pseudoUnit, "type"}, false, cimClass, lanUndefined},
      {"an empty buffer", {}, false, cimClass, lanUndefined},
  };
  for (const THeaderCase& c : cases) {
    SCOPED_TRACE(c.Name);
    auto lines = Lines(c.Text);
    TCodeItemMask mask = cimClass;
    TSourceLanguageKind language = lanUndefined;
    // The call changes the list, so the checks on the list have to follow it. A wrong result ends
    // the whole test here, and the cases after it do not run.
    ASSERT_EQ(ExtractItemMask(*lines, mask, language), c.Found);
    if (c.Found) {
      EXPECT_EQ(mask, c.Mask);
      EXPECT_EQ(language, c.Language);
      // Compared with the case's own text, which the call cannot touch: four lines leave three, a
      // lone header leaves none.
      EXPECT_EQ(lines->Count(), c.Text.size() - 1) << "the header line is removed";
    } else {
      EXPECT_EQ(lines->ToStringList(), c.Text) << "the text stays as it was";
    }
  }
}

TEST(CopyBufferHeader, WritesTheLanguageForEveryLanguageButPascal) {
  EXPECT_EQ(CopyMaskSignature(cimClassMembers, lanPascal), "//KvWIN:MEMBERSCOPY");
  EXPECT_EQ(CopyMaskSignature(cimEnum, lanPascal), "//KvWIN:ENUMCOPY");
  const QString other = CopyMaskSignature(cimClassMembers, lanUndefined);
  // The quotes enclose the whole pair of name and value, not the value alone.
  EXPECT_EQ(other, "//KvWIN:MEMBERSCOPY;\"Language=Default language\"");
  // Read back: the blanks inside the language name are dropped with every other blank, so
  // the language is not one the reader knows.
  auto lines = Lines({other, "unit _Kv_Copy_Buffer_;"});
  TCodeItemMask mask = cimClass;
  // Starts as Pascal so that the undefined language expected below can only come from the reader.
  TSourceLanguageKind language = lanPascal;
  ASSERT_TRUE(ExtractItemMask(*lines, mask, language));
  EXPECT_EQ(mask, cimClassMembers);
  EXPECT_EQ(language, lanUndefined);
}

TEST(CopyBufferHeader, EveryMaskRoundTrips) {
  // Counts over the enum's values, so it relies on cimClass being the first mask, cimEnum the last
  // and no gaps between them. A mask added after cimEnum would not be tested here.
  for (int m = cimClass; m <= cimEnum; ++m) {
    const auto mask = static_cast<TCodeItemMask>(m);
    // The unit line is needed: the signature for Pascal names no language, and a class header
    // without a body reads back as undefined.
    auto lines = Lines({CopyMaskSignature(mask, lanPascal), "unit _Kv_Copy_Buffer_;"});
    TCodeItemMask read = cimClass;
    TSourceLanguageKind language = lanUndefined;
    ASSERT_TRUE(ExtractItemMask(*lines, read, language));
    EXPECT_EQ(read, mask);
    EXPECT_EQ(language, lanPascal);
  }
}

}  // namespace
}  // namespace kyx
