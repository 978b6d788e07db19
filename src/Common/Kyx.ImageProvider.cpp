#include "Common/Kyx.ImageProvider.h"

#include <QWidget>

namespace kyx {

IKyxImageProvider* FindImageProvider(const QWidget* AControl) {
  if (!AControl) return nullptr;
  for (QWidget* parent = AControl->parentWidget(); parent; parent = parent->parentWidget()) {
    if (auto* provider = dynamic_cast<IKyxImageProvider*>(parent)) return provider;
  }
  return nullptr;
}

}  // namespace kyx
