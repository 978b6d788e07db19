// The image index table: image names and model images of code item kinds.
#include "Common/Kyx.ImagesConst.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace kyx {
namespace {

// Kinds may share a picture: ckFunctionPointer and ckMethodReference both give 182, ckMethod and
// ckMethodImpl both give 137, and ckCustom, ckVar and ckVisibility give 167. An image index
// therefore can't be turned back into a kind. Kinds left out of the table, such as
// ckUnhandledType, are not pinned here.
TEST(ImagesConstTest, CodeItemKindsHaveTheirModelImages) {
  const struct {
    TCodeItemKind Kind;
    int Image;
  } cases[] = {
      {ckNone, 114},          {ckError, 117},         {ckModule, 115},      {ckUses, 176},
      {ckDelegate, 166},      {ckFunctionPointer, 182}, {ckMethodReference, 182}, {ckNameSpace, 175},
      {ckEnum, 177},          {ckEnumValue, 171},     {ckProcedure, 142},   {ckClass, 121},
      {ckInterface, 122},     {ckRecord, 123},        {ckObject, 124},      {ckDispInterface, 125},
      {ckHelper, 126},        {ckRecordHelper, 127},  {ckField, 136},       {ckMethod, 137},
      {ckMethodImpl, 137},    {ckProperty, 139},      {ckEvent, 140},       {ckResClause, 141},
      {ckVariantSection, 169}, {ckCustom, 167},       {ckVar, 167},         {ckVisibility, 167},
  };
  for (const auto& c : cases) EXPECT_EQ(CodeItemModelImageIndex(c.Kind), c.Image) << int(c.Kind);
}

TEST(ImagesConstTest, NamesFollowTheIndexes) {
  // Stops the test on a wrong size, because the loop below uses the constants as array indexes and
  // could read past the end of a shorter table.
  ASSERT_EQ(KYXIMG_Names.size(), 279u);
  const struct {
    int Index;
    const char16_t* Name;
  } cases[] = {
      {KYXIMG_SHOWEXPLORER, u"Show Explorer"},       {KYXIMG_ADD_PROPERTY, u"Add Property"},
      {KYXIMG_COMMENT_LINE_S, u"Comment Line(s)"},   {KYXIMG_MEMBER_METHOD, u"Member Method"},
      {KYXIMG_CUSTOM_TYPE, u"Custom Type"},          {KYXIMG_FAVORITES_OVERLAY, u"Favorites (overlay)"},
      {KYXIMG_CLEAR_DELETE_ALL, u"Clear (Delete All)"}, {KYXIMG_UNMAPPED_ADD_MAPPING, u"Unmapped (Add Mapping)"},
      {KYXIMG_ABORT_STOP_SCANNING, u"Abort-Stop Scanning"}, {KYXIMG_INCLUDE_FILE, u"Include File"},
  };
  for (const auto& c : cases) EXPECT_EQ(KYXIMG_Names[size_t(c.Index)], QStringView(c.Name)) << c.Index;
  // Names are unique, so that a name finds its image.
  QStringList names;
  // The views become strings so that duplicates are found by text; one repeated name would shrink
  // the list from 279 to 278.
  for (QStringView name : KYXIMG_Names) names.append(name.toString());
  names.removeDuplicates();
  EXPECT_EQ(names.size(), 279);
}

}  // namespace
}  // namespace kyx
