// The image index table: model images of code item kinds.
#include "Common/Kyx.ImagesConst.h"

#include <gtest/gtest.h>

namespace kyx {
namespace {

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

}  // namespace
}  // namespace kyx
