// The module cache learns from the forms layer whether a widget holds the mouse grab.
#include "Caches/ModuleCaches.h"
#include "Controls/MouseCapture.h"

#include <gtest/gtest.h>

#include <QWidget>

namespace kyx {
namespace {

// Asks the installed query through a cache, as the idle swap does.
class TProbeCache : public TModuleCache {
public:
  bool Captured() const { return IsMouseCaptured(); }
};

TEST(MouseCapture, TheCacheSeesAWidgetThatGrabsTheMouse) {
  TProbeCache cache;
  EXPECT_FALSE(cache.Captured()) << "no query installed: never captured";
  InstallMouseCaptureQuery();
  QWidget widget;
  widget.resize(50, 50);
  widget.show();
  EXPECT_FALSE(cache.Captured());
  widget.grabMouse();
  EXPECT_TRUE(IsMouseGrabbed());
  EXPECT_TRUE(cache.Captured());
  widget.releaseMouse();
  EXPECT_FALSE(cache.Captured());
  SetMouseCaptureQuery(nullptr);
}

}  // namespace
}  // namespace kyx
