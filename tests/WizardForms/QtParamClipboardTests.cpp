// The parameter clipboard's cases on the system clipboard (offscreen): the private format
// travels as a MIME type beside the text.
#include "World/QtClipbrd.h"
#include "Wizards/ParamClipboardCases.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace kyx::test {
namespace {

TEST(QtParamListClipboard, CopyPasteAndRefusalsOnTheSystemClipboard) {
  InstallQtClipboard();
  RunParamClipboardCases();

  // What other programs see: the text and the block under the MIME type.
  const auto list = ParsedList(QStringLiteral("A, B: Integer"));
  CopyParametersToClipboard(*list);
  const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
  ASSERT_NE(mime, nullptr);
  EXPECT_EQ(mime->text(), QStringLiteral("A, B: Integer"));
  EXPECT_EQ(mime->data(QStringLiteral("application/x-kyx-pascal-parameters")).size(), 84);
  // Text put there by another program is plain text only.
  QGuiApplication::clipboard()->setText(QStringLiteral("X: Integer"));
  EXPECT_FALSE(Clipboard().HasFormat(PascalFormat()));
  EXPECT_TRUE(HasParametersOnClipboard(lanPascal));
  SetClipboardService(nullptr);
}

}  // namespace
}  // namespace kyx::test
