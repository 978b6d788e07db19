// The parameter clipboard on the in-memory clipboard; the same cases run on the system
// clipboard in tests/WizardForms.
#include "ParamClipboardCases.h"

namespace kyx::test {
namespace {

TEST(ParamListClipboard, CopyPasteAndRefusalsOnTheMemoryClipboard) {
  // Null selects the in-memory clipboard, so the shared cases run without touching the system one.
  SetClipboardService(nullptr);
  RunParamClipboardCases();
  SetClipboardService(nullptr);
}

TEST(ParamListClipboard, TheMemoryClipboardKeepsTextAndDataTogether) {
  // A local instance, independent of the installed service, so nothing needs restoring afterwards.
  TMemoryClipboard clipboard;
  clipboard.SetTextAndData(QStringLiteral("t"), QStringLiteral("application/x-a"), QByteArray("ab"));
  EXPECT_TRUE(clipboard.HasFormat(QStringLiteral("application/x-a")));
  EXPECT_FALSE(clipboard.HasFormat(QStringLiteral("application/x-b")));
  // ParamsClipFormat gives an empty name for lanUndefined, so an empty name must not match even
  // while data is held.
  EXPECT_FALSE(clipboard.HasFormat(QString()));
  EXPECT_EQ(clipboard.GetData(QStringLiteral("application/x-b")), QByteArray());
  EXPECT_EQ(clipboard.GetData(QStringLiteral("application/x-a")), QByteArray("ab"));
  EXPECT_EQ(clipboard.GetText(), QStringLiteral("t"));
  clipboard.Clear();
  // One Clear has to drop both the data and the text.
  EXPECT_FALSE(clipboard.HasFormat(QStringLiteral("application/x-a")));
  EXPECT_FALSE(clipboard.HasText());
}

}  // namespace
}  // namespace kyx::test
