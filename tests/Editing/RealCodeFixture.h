// The fixture of the tests that run commands on the units of tests/data/editing-real-code and
// small units like them: linking a unit under its real name, reading the buffer, finding a
// member, catching a refusal, selecting statements and extracting them.
#pragma once

#include "Editing/JarnexTestSupport.h"
#include "Editing/ModuleEditors.h"
#include "Engine/ModuleItems.h"
#include "World/Kyx.Exceptions.h"
#include "support/FpcCompile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QMap>
#include <QStringList>

#include <functional>

namespace kyx::test {

class RealCodeFixture : public JarnexMemberEditorTest {
protected:
  // Links a unit of tests/data/editing-real-code under its full file name, so that its
  // include files are found beside it.
  TTextModuleLink& LinkRealCode(const QString& Name) {
    return LinkText(RealCodeLines(Name), TestDataDir() + QStringLiteral("/editing-real-code/") + Name);
  }
  static QStringList RealCodeLines(const QString& Name) {
    return ReadFixture(QStringLiteral("../editing-real-code/") + Name).Lines;
  }
  QStringList Lines() const { return CurrentLink()->Buffer()->ToStringList(); }
  // Whether the buffer compiles as the unit Name (with Companions beside it); passes, with a
  // note, when no compiler is installed, so that a test's other checks still run.
  ::testing::AssertionResult Compiles(const QString& Name, const QMap<QString, QString>& Companions = {},
                                      const QStringList& ExtraArgs = {}) const {
    if (!FpcAvailable()) return ::testing::AssertionSuccess() << "fpc not installed";
    const TFpcResult r = FpcCompile(Lines(), Name, Companions, ExtraArgs);
    if (r.Compiled) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << r.Output.toStdString() << "\n--- text ---\n"
                                         << Lines().join(u'\n').toStdString();
  }
  using JarnexMemberEditorTest::Member;
  // The member Name of the class Class (its full declaration, not a forward one).
  TCodeItem* Member(const QString& Class, const QString& Name) const {
    TModuleItem* module = CurrentLink()->Module().get();
    for (int k = 0; module && k < module->ChildCount(); ++k) {
      TCodeItem* c = module->Children(k);
      if (c->Name() != Class) continue;
      for (int i = 0; i < c->ChildCount(); ++i)
        if (c->Children(i)->Name() == Name) return c->Children(i);
    }
    // A class below the module's own items (one of an include file).
    if (TCodeItem* c = FindItem(Class))
      for (int i = 0; i < c->ChildCount(); ++i)
        if (c->Children(i)->Name() == Name) return c->Children(i);
    return nullptr;
  }
  // The message of the refusal Command raises; empty when it raises none.
  static QString Refusal(const std::function<void()>& Command) {
    try {
      Command();
    } catch (const EKvToolsException& E) {
      return E.Message();
    }
    return {};
  }
  // Index of the line that holds Text after trimming; -1 when none.
  static int LineOf(const QStringList& Lines, const QString& Text) {
    for (int i = 0; i < Lines.size(); ++i)
      if (Lines[i].trimmed() == Text) return i;
    return -1;
  }
  // Selects the lines holding From through To (whole statements, from their indention) and
  // extracts them into a new method that replaces them.
  void ExtractLines(const QString& From, const QString& To) {
    CurrentLink()->Editor()->Options()->SetExtractMethodMode(exmRemove);
    const QStringList lines = Lines();
    const int top = LineOf(lines, From);
    const int bottom = LineOf(lines, To);
    ASSERT_GE(top, 0) << From.toStdString();
    ASSERT_GE(bottom, top) << To.toStdString();
    TRect r;
    r.Left = static_cast<int>(lines[top].indexOf(From));
    r.Top = top;
    r.Right = static_cast<int>(lines[bottom].size());
    r.Bottom = bottom;
    CurrentLink()->EditorInterface()->SetSelRect(r);
    RefactoringModuleEditor(CurrentLink()->Editor())->ExtractMethod();
  }
};

}  // namespace kyx::test
