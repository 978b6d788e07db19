#include "Common/Kyx.ImagesConst.h"

namespace kyx {

int CodeItemModelImageIndex(TCodeItemKind Kind) {
  switch (Kind) {
    case ckNone: return 114;
    case ckError: return 117;
    case ckModule: return 115;
    case ckUses: return 176;
    case ckDelegate: return 166;
    case ckFunctionPointer:
    case ckMethodReference: return 182;
    case ckNameSpace: return 175;
    case ckEnum: return 177;
    case ckEnumValue: return 171;
    case ckProcedure: return 142;
    case ckClass: return 121;
    case ckInterface: return 122;
    case ckRecord: return 123;
    case ckObject: return 124;
    case ckDispInterface: return 125;
    case ckHelper: return 126;
    case ckRecordHelper: return 127;
    case ckField: return 136;
    case ckMethod:
    case ckMethodImpl: return 137;
    case ckProperty: return 139;
    case ckEvent: return 140;
    case ckResClause: return 141;
    case ckVariantSection: return 169;
    default: return 167;
  }
}

}  // namespace kyx
