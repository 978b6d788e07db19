// A small grammar over the Pascal parser core for the core's tests: it knows the module
// header words, sections, block keywords, "Name = class/record/interface" bodies and routine
// headers, and drives the core's match stack, sections and current parent as a grammar does.
// It records the plain identifiers it meets with the prolog line pending at each.
#pragma once

#include "Engine/ModuleExplorers.h"
#include "Engine/ParseMessages.h"
#include "Parser/CustomPascalExplorers.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace kyx::test {

class TTestPascalExplorer : public TCustomPascalModuleExplorer {
public:
  static std::unique_ptr<TTestPascalExplorer> Create() {
    return CreateExplorer(std::unique_ptr<TTestPascalExplorer>(new TTestPascalExplorer()));
  }
  const char* ClassName() const override { return "TTestPascalExplorer"; }

  bool ConvertModuleType(const QString& Token, TModuleType& MT) override {
    const QString word = Token.toLower();
    if (word == QLatin1String("unit")) MT = mtUnit;
    else if (word == QLatin1String("program")) MT = mtProgram;
    else if (word == QLatin1String("library")) MT = mtLibrary;
    else return false;
    return true;
  }

  void InternalRefresh(bool& Aborted) override {
    Idents.clear();
    VariantSections.clear();
    Pump(Aborted, nullptr);
  }
  void InternalRefreshLocalCode(TProcItem* P, bool /*IncludeBody*/, bool& Aborted) override { Pump(Aborted, P); }

  void ReadRecordVariantSection(TClassItem* Rec) override {
    VariantSections.push_back(Rec);
    TCustomPascalModuleExplorer::ReadRecordVariantSection(Rec);
  }

  // "Name:PrologLine" for every plain identifier the grammar met.
  QStringList Idents;
  // Records whose variant part was started.
  std::vector<TClassItem*> VariantSections;
  // Errors the grammar caught and went on after.
  int CaughtErrors = 0;

  // The messages of the last parse, one per entry.
  QStringList MessageTexts() const {
    QStringList result;
    for (int i = 0; i < Errors()->MsgCount(); ++i) result << Errors()->Messages(i)->Message();
    return result;
  }
  // The messages that start with Text.
  std::vector<const TMessageDetails*> MessagesStartingWith(const QString& Text) const {
    std::vector<const TMessageDetails*> result;
    for (int i = 0; i < Errors()->MsgCount(); ++i)
      if (Errors()->Messages(i)->Message().startsWith(Text)) result.push_back(Errors()->Messages(i));
    return result;
  }
  // The prolog line recorded for the identifier Name; -2 when it was not met.
  int PrologOf(const QString& Name) const {
    for (const QString& entry : Idents) {
      const qsizetype colon = entry.lastIndexOf(u':');
      if (entry.left(colon) == Name) return entry.mid(colon + 1).toInt();
    }
    return -2;
  }

protected:
  TTestPascalExplorer() = default;

private:
  TTokenKind Next() {
    if (FReuseToken) {
      FReuseToken = false;
      return Tokenizer()->TokenKind();
    }
    return ReadToken();
  }
  bool CurIs(const char16_t* Symbol) const {
    return Tokenizer()->TokenKind() == tkSymbol && Tokenizer()->TokenView() == QStringView(Symbol);
  }
  // Reads up to the ";" that ends a header, passing over bracketed text.
  void SkipToSemicolon() {
    int level = 0;
    for (;;) {
      const TTokenKind kind = Next();
      if (kind == tkNone) return;
      if (CurIs(u"(")) ++level;
      if (CurIs(u")")) --level;
      if (level <= 0 && CurIs(u";")) return;
    }
  }

  void Pump(bool& Aborted, TProcItem* Local) {
    bool localStarted = false;
    for (;;) {
      const TTokenKind kind = Next();
      if (kind == tkNone) return;
      if (OnProgress) {
        bool stop = false;
        OnProgress(this, Tokenizer()->LineNr(), stop);
        if (stop) {
          Aborted = true;
          return;
        }
      }
      try {
        Step(kind);
      } catch (const EBadFormat&) {
        ++CaughtErrors;
      }
      // The local body ends with the "end" that pops the routine itself.
      if (Local && MatchStackCount() > 1 && MatchStackEntry(1).Item == Local) localStarted = true;
      if (Local && localStarted && MatchStackCount() == 1) return;
    }
  }

  void Step(TTokenKind Kind) {
    if (Kind != tkIdent) return;
    TPreprocessedPascalTokenizer* tok = Tokenizer();
    TReservedWord rw;
    if (!InternalIsMainResWord(rw)) {
      Idents << QStringLiteral("%1:%2").arg(tok->Token()).arg(CurPrologLine());
      return;
    }
    const bool afterEquals = PrevToken() == QLatin1String("=");
    switch (rw) {
      case rwClass:
      case rwRecord:
      case rwInterface:
        if (afterEquals) {
          AddBody(rw == rwClass ? clClass : rw == rwRecord ? clRecord : clInterface);
          return;
        }
        if (rw == rwInterface) SetIntfLineNr(tok->LineNr() - 1);
        if (rw == rwRecord) PushMatchWord(rwRecord);
        return;
      case rwImplementation:
        UnrollMatchStack();
        SetImplLineNr(tok->LineNr() - 1);
        return;
      case rwBegin:
      case rwAsm:
      case rwTry:
      case rwCase:
      case rwInitialization:
      case rwFinalization:
        PushMatchWord(rw);
        return;
      case rwEnd:
        PopMatch(true);
        return;
      case rwType:
        SetSectionKind(cskType);
        return;
      case rwVar:
        SetSectionKind(cskVar);
        return;
      case rwConst:
        SetSectionKind(cskConst);
        return;
      case rwProcedure:
      case rwFunction:
        AddRoutine(rw == rwFunction ? mkFunction : mkProcedure);
        return;
      default:
        return;
    }
  }

  void AddBody(TClassKind Kind) {
    const TIdentPos name = IdentStack()[0];
    auto* cls = TCodeItem::NewChild<TClassItem>(CurParent());
    cls->SetClassKind(Kind);
    cls->SetName(name.Ident);
    cls->SetLineNr(name.Line - 1);
    cls->SetItemStartPos(name.Column - static_cast<int>(name.Ident.size()));
    cls->SetPrologLine(name.PrologLine);
    cls->SetVisibility(CurVisibility());
    SetCurParent(cls);
    SetInClass(true);
  }

  void AddRoutine(TMethodKind MK) {
    TPreprocessedPascalTokenizer* tok = Tokenizer();
    if (InClass()) {
      if (Next() != tkIdent) BadFormat();
      auto* method = TCodeItem::NewChild<TMethodItem>(CurParent());
      method->SetName(tok->Token());
      method->SetMethodKind(MK);
      method->SetLineNr(tok->LineNr() - 1);
      SkipToSemicolon();
      return;
    }
    if (MatchStackCount() > 1) UnrollMatchStack();
    if (Next() != tkIdent) BadFormat();
    const int line = tok->LineNr() - 1;
    QString name = tok->Token();
    QString className;
    if (Next() == tkSymbol && CurIs(u".")) {
      className = name;
      if (Next() != tkIdent) BadFormat();
      name = tok->Token();
    } else {
      FReuseToken = true;
    }
    TProcItem* proc;
    if (className.isEmpty()) {
      proc = TCodeItem::NewChild<TProcData>(CurParent());
    } else {
      auto* impl = TCodeItem::NewChild<TMethodImplItem>(CurParent());
      impl->SetBaseClass(className);
      impl->SetRefBaseClass(className);
      proc = impl;
    }
    proc->SetName(name);
    proc->SetMethodKind(MK);
    proc->SetLineNr(line);
    SkipToSemicolon();
    proc->SetDeclEndPos(tok->LineNr() - 1, tok->CurPos() - 1);
    if (ImplLineNr() >= 0) SetCurParent(proc);
  }
};

}  // namespace kyx::test
