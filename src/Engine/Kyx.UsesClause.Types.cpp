#include "Engine/Kyx.UsesClause.Types.h"

#include "Engine/Kyx.SimpleParser.Lexer.h"

#include <vector>

namespace kyx {

namespace {

const QString SubListMarker = QStringLiteral("*");

}  // namespace

// --- TUsesList -------------------------------------------------------------------------

TUsesList::TUsesList(TUsesList* AParent)
    : FData(std::make_unique<TStringList>(true)), FParent(AParent) {}

TUsesList::~TUsesList() { FreeElseChain(); }

// A long $ELSEIF chain is freed one list at a time, not by recursion.
void TUsesList::FreeElseChain() {
  std::unique_ptr<TUsesList> List = std::move(FElseList);
  while (List) {
    std::unique_ptr<TUsesList> Following = std::move(List->FElseList);
    List.reset();
    List = std::move(Following);
  }
}

void TUsesList::AddUnitName(const QString& Value) { FData->Add(Value); }

void TUsesList::ExtendLastUnitName(const QString& Value) {
  const int Last = FData->Count() - 1;
  if (Last >= 0 && !IsSubList(Last)) {
    FData->Put(Last, FData->Get(Last) + Value);
    return;
  }
  CreateSubList(TrimLeft(Value));
}

TUsesList* TUsesList::CreateSubList(const QString& Value) {
  auto List = std::make_unique<TUsesList>(this);
  List->FDirectiveBegin = Value;
  TUsesList* Result = List.get();
  FData->AddObject(SubListMarker, List.release());  // the string list owns its objects
  return Result;
}

TUsesList* TUsesList::CreateElseList(const QString& Value) {
  if (!FElseList) FElseList = std::make_unique<TUsesList>(FParent);
  FElseList->FDirectiveBegin = Value;
  return FElseList.get();
}

void TUsesList::Clear() {
  FData->Clear();
  FreeElseChain();
  FDirectiveBegin.clear();
  FDirectiveEnd.clear();
}

void TUsesList::Delete(int Index) { FData->Delete(Index); }

int TUsesList::GetCount() const { return FData->Count(); }

QString TUsesList::GetItems(int Index) const { return FData->Get(Index); }

void TUsesList::SetItems(int Index, const QString& Value) { FData->Put(Index, Value); }

TUsesList* TUsesList::GetSubList(int Index) const {
  return IsSubList(Index) ? static_cast<TUsesList*>(FData->GetObject(Index)) : nullptr;
}

bool TUsesList::IsSubList(int Index) const { return FData->Get(Index) == SubListMarker; }

// --- TUsesInfo -------------------------------------------------------------------------

TUsesInfo::TUsesInfo() : FUsesList(std::make_unique<TUsesList>(nullptr)) {}

TUsesInfo::~TUsesInfo() = default;

void TUsesInfo::Clear() {
  FUsesList->Clear();
  FBegOfUses = 0;
  FEndOfUses = 0;
  FHasCompilerDirective = false;
}

bool TUsesInfo::Exists() const { return FUsesList->Count() > 0; }

void TUsesInfo::MoveLines(int Value) {
  FBegOfUses += Value;
  FEndOfUses += Value;
}

// --- TUsesInfoReader -------------------------------------------------------------------

TUsesInfoReader::TUsesInfoReader() {
  for (auto& Info : FUsesInfo) Info = std::make_unique<TUsesInfo>();
  FCurrent = IntfUses()->UsesList();
}

TUsesInfoReader::~TUsesInfoReader() = default;

TUsesInfo* TUsesInfoReader::GetTarget(TUnitSection Index) const { return FUsesInfo[Index].get(); }

void TUsesInfoReader::AddUnitName(const QString& Value) { FCurrent->AddUnitName(Value); }

void TUsesInfoReader::ExtendLastUnitName(const QString& Value) {
  FCurrent->ExtendLastUnitName(Value);
}

void TUsesInfoReader::BeginDirective(const QString& Value) {
  if (FInDirectiveCnt >= MaxNesting) {
    FCurrent->CreateSubList(Value);
    ++FVerbatimDepth;
    return;
  }
  FCurrent = FCurrent->CreateSubList(Value);
  ++FInDirectiveCnt;
}

void TUsesInfoReader::ElseDirective(const QString& Value) {
  // Blocks beyond the nesting limit, and blocks opened before the clause, keep their
  // directives as verbatim text in the current list.
  if (FVerbatimDepth > 0 || FInDirectiveCnt == 0) {
    FCurrent->CreateSubList(Value);
    return;
  }
  FCurrent = FCurrent->CreateElseList(Value);
}

void TUsesInfoReader::EndDirective(const QString& Value) {
  if (FVerbatimDepth > 0 || FInDirectiveCnt == 0) {
    FCurrent->CreateSubList(Value);
    if (FVerbatimDepth > 0) --FVerbatimDepth;
    return;
  }
  FCurrent->SetDirectiveEnd(Value);
  FCurrent = FCurrent->Parent();
  --FInDirectiveCnt;
}

void TUsesInfoReader::LoadSource(const QString& Source) {
  TmwPasLex Lexer;
  LoadSource(Source, Lexer);
}

void TUsesInfoReader::LoadSource(const QString& Source, TmwPasLex& Lexer) {
  for (auto& Info : FUsesInfo) {
    Info->Clear();
    Info->SetPosition(0);
  }
  FSection = sInterface;
  FCurrent = IntfUses()->UsesList();
  FInDirectiveCnt = 0;
  FVerbatimDepth = 0;

  Lexer.SetOrigin(Source);
  if (Lexer.IsSpace()) Lexer.NextNoSpace();
  bool InUses = false;
  bool EndPending = false;

  // Ends the clause after the current token; True when reading is over.
  auto EndClause = [&] {
    InUses = false;
    EndPending = false;
    GetTarget(FSection)->SetEndOfUses(Lexer.RunPos());
    return FSection == sImplementation;
  };

  for (; Lexer.TokenID() != ptNull; Lexer.NextNoSpace()) {
    const TptTokenKind Id = Lexer.TokenID();

    if (Id == ptImplementation) {
      FSection = sImplementation;
      ImplUses()->SetPosition(Lexer.RunPos());
      InUses = false;
      EndPending = false;
      continue;
    }

    if (Id == ptUses) {
      InUses = true;
      EndPending = false;
      GetTarget(FSection)->SetBegOfUses(Lexer.RunPos() - 4);
      FCurrent = GetTarget(FSection)->UsesList();
      // Blocks left open by an earlier clause do not reach into this one.
      FInDirectiveCnt = 0;
      FVerbatimDepth = 0;
      continue;
    }

    // Outside a uses clause nothing else matters: comments, directives and the rest of the
    // code are passed over.
    if (!InUses) continue;

    if (Id == ptAnsiComment || Id == ptSlashesComment || Id == ptCRLFCo) continue;

    if (Lexer.IsCompilerDirective()) {
      switch (Id) {
        case ptIfDirect:
        case ptIfDefDirect:
        case ptIfNDefDirect:
        case ptIfOptDirect:
          BeginDirective(Lexer.Token());
          break;
        case ptElseDirect:
        case ptElseIfDirect:
          ElseDirective(Lexer.Token());
          break;
        case ptEndIfDirect:
        case ptIfEndDirect:
          EndDirective(Lexer.Token());
          if (EndPending && EndClause()) return;
          break;
        default:
          break;  // $DEFINE, $I, $R and the like are not kept
      }
      continue;
    }

    // A quoted string of one character ('x') is a string literal too; #13 and ^M are not.
    const bool ExtendsName = Id == ptBorComment || Id == ptIn || Id == ptStringConst ||
                             (Id == ptAsciiChar && Lexer.TokenView().startsWith(u'\''));
    // A dotted name broken across lines ("System." at a line's end, "SysUtils" on the next,
    // or "System" and ".SysUtils") is one name.
    const int Last = FCurrent->Count() - 1;
    const bool LastIsName = Last >= 0 && !FCurrent->IsSubList(Last);
    if (Id == ptIdentifier) {
      const QString Name = Lexer.GetDottedIdentifierAtPos(true);
      if (LastIsName && FCurrent->Items(Last).endsWith(u'.'))
        FCurrent->SetItems(Last, FCurrent->Items(Last) + Name);
      else
        AddUnitName(Name);
    } else if (Id == ptPoint && LastIsName && !FCurrent->Items(Last).endsWith(u'.') &&
               !FCurrent->Items(Last).contains(u' ')) {
      FCurrent->SetItems(Last, FCurrent->Items(Last) + u'.');
    } else if (ExtendsName) {
      ExtendLastUnitName(QLatin1Char(' ') + Lexer.Token());
    } else if (Id != ptComma) {
      if (IsInDirective())
        EndPending = true;
      else if (EndClause())
        return;
    }
  }
}

// --- TUsesInfoVisitor ------------------------------------------------------------------

void TUsesInfoVisitor::VisitList(TUsesList* List, TClosingMode Mode) {
  if (!List) return;
  // The else chain is walked in a loop: each list's opening text and entries in turn, then
  // the closing texts from the last list back to the first.
  std::vector<TUsesList*> Chain;
  for (TUsesList* L = List; L; L = L->ElseList()) {
    Chain.push_back(L);
    VisitDirective(L->DirectiveBegin());
    const int Count = L->Count();
    for (int I = 0; I < Count; ++I) {
      const TClosingMode EntryMode = I == Count - 1 ? Mode : cmNormal;
      if (L->IsSubList(I)) {
        VisitList(L->SubList(I), EntryMode);
      } else {
        QString Name = L->Items(I);
        VisitUnitName(Name, EntryMode);
        L->SetItems(I, Name);
      }
    }
  }
  for (auto It = Chain.rbegin(); It != Chain.rend(); ++It) VisitDirective((*It)->DirectiveEnd());
}

}  // namespace kyx
