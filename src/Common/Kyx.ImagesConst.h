// The image index table of the product's image list: which image stands for what.
#pragma once

#include "Common/KvEngineDefs.h"

namespace kyx {

// The model image of a code item kind; a kind without an image of its own gives the image of
// a custom type (167).
int CodeItemModelImageIndex(TCodeItemKind Kind);

}  // namespace kyx
