/*
 * Holds one process-wide, unowned pointer to the template image source, null until one is
 * installed.
 */
#include "Common/Kyx.TemplateImages.h"

namespace kyx {

namespace {
IKyxTemplateImageSource* GSource = nullptr;
}  // namespace

IKyxTemplateImageSource* TemplateImageSource() { return GSource; }

void SetTemplateImageSource(IKyxTemplateImageSource* Source) { GSource = Source; }

}  // namespace kyx
