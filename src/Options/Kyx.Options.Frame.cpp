/*
 * Defines the options page base's constructor and destructor, and refills a string list with font
 * family names inside a single update scope.
 */
#include "Options/Kyx.Options.Frame.h"

#include "Platform/Rtl/Classes.h"

#include <QFontDatabase>

namespace kyx {

TOptionsFrame::TOptionsFrame(QWidget* AParent) : TBaseFrame(AParent) {}

TOptionsFrame::~TOptionsFrame() = default;

void LoadScreenFonts(TStrings* Target) {
  TStringsUpdate update(*Target);
  Target->Clear();
  for (const QString& family : QFontDatabase::families())
    if (!family.startsWith(QLatin1Char('@'))) Target->Add(family);
}

}  // namespace kyx
