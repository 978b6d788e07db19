/*
 * Checks that a text stream over the clipboard service works on the system clipboard once the Qt
 * service is installed, and that appending first ends the text already there with CR LF.
 */
#include "World/ClipBrdText.h"
#include "World/QtClipbrd.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>

namespace kyx {
namespace {

TEST(QtClipboard, ClipboardStreamsGoThroughTheSystemClipboard) {
  InstallQtClipboard();
  QGuiApplication::clipboard()->setText(QStringLiteral("from outside"));
  EXPECT_TRUE(Clipboard().HasText());
  {
    TClipbrdTextStream s(tmAppend);
    s.WriteLine(QStringLiteral("added"));
  }
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "from outside\r\nadded\r\n");
  Clipboard().Clear();
  EXPECT_FALSE(Clipboard().HasText());
  SetClipboardService(nullptr);
}

}  // namespace
}  // namespace kyx
