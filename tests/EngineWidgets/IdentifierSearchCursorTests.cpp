// The wait cursor of a search, under a GUI application.
#include "Engine/IdentifierSearchMatches.h"
#include "Platform/Rtl/SysUtils.h"
#include "Platform/Vcl/Forms.h"

#include <gtest/gtest.h>

#include <QCursor>
#include <QGuiApplication>

using namespace kyx;

namespace {

// -1 when no cursor overrides the application's.
int OverrideShape() {
  // overrideCursor returns the top entry of Qt's stack of override cursors, or null when the stack
  // is empty.
  const QCursor* c = QGuiApplication::overrideCursor();
  return c ? int(c->shape()) : -1;
}

// Looks at the override cursor from inside the search: Count() asks for the source through
// LoadFileSource, which notes the shape shown at that moment and then fails or returns text.
class TCursorProbe : public TIdentifierSearchMatches {
public:
  bool Fail = false;
  // Neither a cursor shape nor the -1 of OverrideShape, so a search that never loads the source
  // fails the check below.
  int ShapeWhileLoading = -2;

protected:
  QString LoadFileSource() override {
    ShapeWhileLoading = OverrideShape();
    if (Fail) throw EFileStreamError(QStringLiteral("Cannot open file"));
    return QStringLiteral("a a");
  }
};

}  // namespace

TEST(WaitCursorGuard, Nests) {
  ASSERT_EQ(OverrideShape(), -1);
  {
    TWaitCursorGuard outer;
    EXPECT_EQ(OverrideShape(), int(Qt::WaitCursor));
    {
      // The end of inner must take off its own entry alone and leave that of outer, which has the
      // same shape.
      TWaitCursorGuard inner;
      EXPECT_EQ(OverrideShape(), int(Qt::WaitCursor));
    }
    EXPECT_EQ(OverrideShape(), int(Qt::WaitCursor));
  }
  EXPECT_EQ(OverrideShape(), -1);
}

// The search shows the wait cursor and gives back the cursor shown before, also after a
// failure.
TEST(IdentifierSearchCursor, WaitCursorWhileSearching) {
  for (bool fail : {false, true}) {
    for (int before : {-1, int(Qt::IBeamCursor)}) {
      SCOPED_TRACE(testing::Message() << "fail " << fail << " cursor before " << before);
      // With a cursor set before, the search has to return to it and not merely clear the stack.
      if (before >= 0) QGuiApplication::setOverrideCursor(QCursor(Qt::CursorShape(before)));
      TCursorProbe probe;
      probe.SetSearchText(QStringLiteral("a"));
      probe.Fail = fail;
      if (fail)
        EXPECT_THROW(probe.Count(), EFileStreamError);
      else
        EXPECT_EQ(probe.Count(), 1);
      EXPECT_EQ(probe.ShapeWhileLoading, int(Qt::WaitCursor));
      EXPECT_EQ(OverrideShape(), before);
      if (before >= 0) QGuiApplication::restoreOverrideCursor();
      EXPECT_EQ(OverrideShape(), -1);
    }
  }
}
