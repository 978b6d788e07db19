// Test support of the Delphi grammar: a fixture that starts the code model, the explorer
// registry and the Delphi explorer unit for each test, parses Pascal text with a fresh
// TDelphiModuleExplorer and finds items and messages in the result.
#pragma once

#include "Engine/ClassItems.h"
#include "Engine/CodePreferences.h"
#include "Engine/MemberItems.h"
#include "Engine/ModuleExplorers.h"
#include "Engine/ModuleItems.h"
#include "Engine/ParseMessages.h"
#include "Engine/ProcItems.h"
#include "Engine/SourceLanguages.h"
#include "Engine/UsesClauses.h"
#include "Parser/DelphiExplorerOptions.h"
#include "Parser/DelphiExplorers.h"
#include "Parser/PascalExplorers.h"
#include "support/TestStrings.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace kyx::test {

class DelphiExplorerTest : public ::testing::Test {
protected:
  void SetUp() override {
    DelphiLanguageMode.store(dlmDelphi12Win32);
    InitializeSourceLanguages();
    InitializeModuleExplorers();
    InitializeDelphiExplorers();
    InitializePascalExplorers();
  }
  void TearDown() override {
    Explorer.reset();
    FinalizePascalExplorers();
    FinalizeDelphiExplorers();
    FinalizeModuleExplorers();
    FinalizeSourceLanguages();
    FreePreferences();
    DelphiLanguageMode.store(dlmDelphi12Win32);
  }

  // Switches the language mode the way the options page does, so the tokenizer switches follow.
  static void SetMode(TDelphiLanguageMode Mode) { PascalLanguage->SetLanguageMode(Mode); }

  // Parses Code with a new explorer; the tree and the messages stay with the explorer.
  TModuleItem* Parse(const QString& Code) {
    Explorer = TDelphiModuleExplorer::Create();
    Explorer->Refresh(Code);
    return Explorer->Module();
  }
  TModuleItem* Module() const { return Explorer->Module(); }

  QStringList Messages() const {
    QStringList result;
    for (int i = 0; i < Explorer->Errors()->MsgCount(); ++i) result << Explorer->Errors()->Messages(i)->Message();
    return result;
  }
  // Messages of one type.
  QStringList Messages(TSourceMessageType Type) const {
    QStringList result;
    for (int i = 0; i < Explorer->Errors()->MsgCount(); ++i)
      if (Explorer->Errors()->Messages(i)->MessageType() == Type) result << Explorer->Errors()->Messages(i)->Message();
    return result;
  }
  // The messages joined by "|", for readable comparisons.
  std::string AllMessages() const { return Messages().join(u'|').toStdString(); }
  std::string AllMessages(TSourceMessageType Type) const { return Messages(Type).join(u'|').toStdString(); }
  bool HasMessageStartingWith(const QString& Text) const {
    for (const QString& m : Messages())
      if (m.startsWith(Text)) return true;
    return false;
  }

  // The first item below Root (depth first, Root included) of class T named Name.
  template <class T>
  static T* Find(TCodeItem* Root, const QString& Name) {
    if (!Root) return nullptr;
    if (auto* item = dynamic_cast<T*>(Root); item && Root->Name() == Name) return item;
    for (int i = 0; i < Root->ChildCount(); ++i)
      if (T* found = Find<T>(Root->Children(i), Name)) return found;
    return nullptr;
  }
  template <class T>
  T* Find(const QString& Name) const {
    return Find<T>(Module(), Name);
  }
  // Every item below Root of class T, depth first.
  template <class T>
  static std::vector<T*> All(TCodeItem* Root) {
    std::vector<T*> result;
    Collect(Root, result);
    return result;
  }

  std::unique_ptr<TDelphiModuleExplorer> Explorer;

private:
  template <class T>
  static void Collect(TCodeItem* Root, std::vector<T*>& Result) {
    if (!Root) return;
    if (auto* item = dynamic_cast<T*>(Root)) Result.push_back(item);
    for (int i = 0; i < Root->ChildCount(); ++i) Collect(Root->Children(i), Result);
  }
};

// A unit around Declarations in its interface section.
inline QString UnitWith(const QString& Declarations) {
  return QStringLiteral("unit U;\ninterface\n") + Declarations + QStringLiteral("\nimplementation\nend.\n");
}

}  // namespace kyx::test
