// Test support of the module editor family: a fixture that starts what a command needs (the
// code model and the Delphi parser, the editor factory with the scripted editors, the module
// editor registries, options and hooks at their defaults, an answerer on the message bus),
// links fixture texts into headless module links, and runs golden-text cases.
//
// A case loads "<fixture>", puts cursor and selection where its marks are, applies its
// non-default options and its script, runs its command and compares the buffer with
// "<fixture>.<case>.pas" exactly (cursor and selection too when that text holds marks).
// Unscripted questions and scripts left over fail the test.
//
// A case may put one real dialog in place of the scripted one: the real editor for its number
// (or the real local-variable hook), run by the case's RunCommand, which a widget test points
// at RunModal to drive the dialog. The scripted editor comes back when the case ends.
#pragma once

#include "Editing/EditingTestSupport.h"
#include "Editing/ModuleEditors.h"
#include "Editing/TextHost/Scripting.h"
#include "Editing/TextHost/TextModuleLinks.h"
#include "World/Editable.h"

#include <functional>
#include <memory>

namespace kyx::test {

struct TGoldenCase {
  // The expected text is "<fixture>.<Name>.pas".
  QString Name;
  // Non-default options of the case (the options are reset before).
  std::function<void(TModuleEditorOptions& Options)> Options;
  // Questions and dialog runs the command will meet.
  std::function<void(TScriptedAnswerer& Answerer)> Script;
  // The command, called as the IDE would (through the link's editor).
  std::function<void(TTextModuleLink& Link)> Command;
  // The command ends with the silent abort (nothing to do) and changes nothing.
  bool ExpectAbort = false;
  // Further checks once the text matched and the link has re-parsed: the edit result, the
  // questions and messages, bookmarks, clipboard.
  std::function<void(TTextModuleLink& Link)> Verify;
  // The real editor registered in place of the scripted one of its number while the case runs
  // (nullptr: the scripted editors only).
  TKvEditorClass RealEditor = nullptr;
  // The real local-variable dialog in place of the scripted hook while the case runs.
  TEditLocalVarDataHook RealLocalVarHook;
  // Runs the command (given as a function); empty: it is called directly. A widget test wraps
  // it in RunModal to drive the real dialog.
  std::function<void(const std::function<void()>& RunCommand)> RunCommand;
};

class ModuleEditorTest : public DelphiExplorerTest {
protected:
  void SetUp() override;
  void TearDown() override;

  // A new link over the fixture's lines with its marks applied; it stays until the test
  // ends (or the next Link call replaces it).
  TTextModuleLink& Link(const QString& FixturePath);
  TTextModuleLink& LinkText(const QStringList& Lines, const QString& FileName = QStringLiteral("test.pas"));
  TTextModuleLink* CurrentLink() const { return FLink.get(); }
  TScriptedAnswerer& Answerer() { return *FAnswerer; }

  // Runs a case on a fresh link of the fixture and compares the result.
  ::testing::AssertionResult RunGolden(const QString& FixturePath, const TGoldenCase& Case);

  // The code item named Name anywhere in the link's newest parse; nullptr when none.
  TCodeItem* FindItem(const QString& Name) const;

private:
  std::unique_ptr<TScriptedAnswerer> FAnswerer;
  std::unique_ptr<TTextModuleLink> FLink;
};

}  // namespace kyx::test
