// Test support of bookmarks, history and favorites: the Delphi grammar, fresh history objects
// for each case, a module cache of named texts (the singleton, so that history items find
// their modules), finders of the items of the fixture "history/bookmarks.pas", and a
// handler that records what the application's exception handler is given.
#pragma once

#include "Caches/ModuleCacheTestSupport.h"
#include "Editing/KyxHistories.h"
#include "EditingTestSupport.h"
#include "World/AppExceptions.h"

#include <QStringList>
#include <functional>

namespace kyx::test {

class HistoryTest : public DelphiExplorerTest {
protected:
  void SetUp() override {
    DelphiExplorerTest::SetUp();
    ResetKyxHistories();
    FPreviousHandler = SetApplicationExceptionHandler(
        [this](const std::exception& E) { HandledErrors.append(ExceptionMessage(E)); });
  }

  void TearDown() override {
    SetApplicationExceptionHandler(FPreviousHandler);
    FinalizeModuleCaches();
    FinalizeKyxHistories();
    if (FTimersStarted) FinalizeTimers();
    DebugOptions().SetCreateThread(true);
    DebugOptions().SetAppEvents(true);
    DelphiExplorerTest::TearDown();
  }

  // The module cache singleton, a cache of named texts; WithThread: its worker runs and
  // finished trees are swapped in when the event loop is idle.
  TTextModuleCache& Cache(bool WithThread = false) {
    if (!ModuleCacheIfExists()) {
      if (WithThread) {
        InitializeTimers();
        FTimersStarted = true;
      }
      DebugOptions().SetCreateThread(WithThread);
      DebugOptions().SetAppEvents(WithThread);
      TModuleCache::DefineModuleCacheClass([]() -> std::unique_ptr<TModuleCache> {
        return std::make_unique<TTextModuleCache>();
      });
    }
    return static_cast<TTextModuleCache&>(*ModuleCache());
  }

  // Parses the text into the cache under Name, at once; the cached tree.
  TModuleItem* CacheModule(const QString& Name, const QStringList& Lines) {
    TModuleInfo* info = Cache().AddParsed(Name, Lines.join(u'\n'));
    return info->Module();
  }

  static QStringList FixtureLines() { return ReadFixture(QStringLiteral("history/bookmarks.pas")).Lines; }

  // The index of the first line that holds Text; fails the test when there is none.
  static int LineOf(const QStringList& Lines, const QString& Text, int From = 0) {
    for (int i = From; i < Lines.size(); ++i)
      if (Lines[i].contains(Text)) return i;
    ADD_FAILURE() << "no line holds " << Text.toStdString();
    return -1;
  }

  // The first item below Root (depth first) of that kind and name whose parameter text
  // contains Params (any parameters for an empty text).
  static TCodeItem* FindItem(TCodeItem* Root, TCodeItemKind Kind, const QString& Name,
                             const QString& Params = QString()) {
    if (!Root) return nullptr;
    if (Root->Kind() == Kind && Root->Name() == Name) {
      auto* proc = dynamic_cast<TProcItem*>(Root);
      if (Params.isEmpty() || (proc && proc->Parameters().contains(Params))) return Root;
    }
    for (int i = 0; i < Root->ChildCount(); ++i)
      if (TCodeItem* found = FindItem(Root->Children(i), Kind, Name, Params)) return found;
    return nullptr;
  }
  // The member of a class (found anywhere) of that kind and name.
  static TCodeItem* FindMember(TCodeItem* Root, const QString& ClassName, TCodeItemKind Kind, const QString& Name,
                               const QString& Params = QString()) {
    return FindItem(FindItem(Root, ckClass, ClassName), Kind, Name, Params);
  }
  // A method implementation, by the class name written in its heading.
  static TCodeItem* FindImpl(TCodeItem* Root, const QString& ClassName, const QString& Name,
                             const QString& Params = QString()) {
    if (!Root) return nullptr;
    if (auto* impl = dynamic_cast<TMethodImplItem*>(Root);
        impl && Root->Kind() == ckMethodImpl && impl->Name() == Name && impl->BaseClass() == ClassName &&
        (Params.isEmpty() || impl->Parameters().contains(Params)))
      return Root;
    for (int i = 0; i < Root->ChildCount(); ++i)
      if (TCodeItem* found = FindImpl(Root->Children(i), ClassName, Name, Params)) return found;
    return nullptr;
  }

  QStringList HandledErrors;

private:
  TExceptionEvent FPreviousHandler;
  bool FTimersStarted = false;
};

}  // namespace kyx::test
