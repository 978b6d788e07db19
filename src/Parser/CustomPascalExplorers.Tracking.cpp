// The Pascal parser core's structure tracking: the begin/end match stack that ends routines,
// classes and the module, the directives the token pump hands over ($REGION, the form-file
// resource, directives inside classes), the region tree, and include files.
#include "Parser/CustomPascalExplorers.h"

#include "Common/Kyx.Common.Types.h"
#include "Engine/Kyx.PascalPreprocessors.h"
#include "Engine/ParseMessages.h"
#include "Engine/SourceLanguages.h"
#include "Platform/Rtl/SysUtils.h"
#include "World/KvStrUtils.h"

#include <QFileInfo>
#include <climits>

namespace kyx {

namespace {

// Kind alone decides, so PopMatch still casts to TProcItem before it touches the body fields.
bool IsRoutine(const TCodeItem* Item) {
  const TCodeItemKind kind = Item->Kind();
  return kind == ckProcedure || kind == ckMethod || kind == ckMethodImpl;
}

// A folder as the IDE lists it (it may be written on Windows): "\" separates folders, and a
// drive-rooted folder is an absolute one here.
QString LocalFolder(const QString& Folder) {
  // "C:\Lib\Src" becomes "C:/Lib/Src" and then "/Lib/Src"; "C:Lib" has no slash after the drive
  // and gets one, giving "/Lib". A blank entry comes back empty, and ResolveInclude skips it.
  QString folder = Folder.trimmed();
  folder.replace(u'\\', u'/');
  if (folder.size() >= 2 && folder[1] == u':' && folder[0].unicode() < 128 && folder[0].isLetter()) {
    folder.remove(0, 2);
    if (!folder.startsWith(u'/')) folder.prepend(u'/');
  }
  return folder;
}

}  // namespace

// --- the match stack ----------------------------------------------------------------------------

void TCustomPascalModuleExplorer::PushMatchItem(TCodeItem* Item) {
  // An entry that carries an item makes PopMatch close that item; a null item leaves the stack as
  // it is.
  if (Item) FMatchStack.push_back(TMatchEntry{Item, rwBegin});
}

// Records an opening word so that its "end" can be matched. Entries with an item close that item
// when popped; entries with a word alone only keep the count of "end"s right.
void TCustomPascalModuleExplorer::PushMatchWord(TReservedWord RW) {
  TPreprocessedPascalTokenizer* tok = GetTokenizer();
  switch (RW) {
    case rwBegin:
    case rwAsm:
      // A size of 1 means that only the module's own entry from ResetParseState is there, so this
      // "begin" or "asm" opens the body of the routine or module itself. A nested "begin" finds
      // more entries and becomes a plain word entry below.
      if (FMatchStack.size() == 1 && FCurParent && (FCurParent == FModule || IsRoutine(FCurParent))) {
        FMatchStack.push_back(TMatchEntry{FCurParent, RW});
        if (auto* proc = dynamic_cast<TProcItem*>(FCurParent)) {
          // Items store lines counted from 0 while the tokenizer counts from 1. CurPos stands
          // behind the word, so taking off its length gives the word's start.
          proc->SetBeginLine(tok->LineNr() - 1);
          proc->SetBeginPos(tok->CurPos() - static_cast<int>(tok->TokenView().size()));
          proc->SetIsPureAsmProc(RW == rwAsm);
          // From here ReadToken reports the tokens of the body to the metrics handler, until
          // PopMatch closes the routine.
          FInMethodBlock = true;
        }
        return;
      }
      break;
    // The variant part of a record has no "end" of its own: the record's "end" closes both.
    // Pushing an entry for this "case" would leave one too many on the stack, so both record forms
    // return before the push.
    case rwCase: {
      if (FMatchStack.empty()) return;
      const TMatchEntry top = FMatchStack.back();
      if (top.IsItem()) {
        auto* cls = dynamic_cast<TClassItem*>(top.Item);
        if (cls && cls->ClassKind() == clRecord) {
          ReadRecordVariantSection(cls);
          return;
        }
      } else if (top.Word == rwRecord) {
        return;
      }
      break;
    }
    default:
      break;
  }
  FMatchStack.push_back(TMatchEntry{nullptr, RW});
}

// Closes the innermost open entry. InclCurLine is true when the closing word is the current token,
// and false when the block is cut off and has to be closed without one.
void TCustomPascalModuleExplorer::PopMatch(bool InclCurLine) {
  TPreprocessedPascalTokenizer* tok = GetTokenizer();
  // The bottom entry stands for the module and is not popped, so later tests of the stack size
  // still hold. Reaching it ends the module and puts the state back to module level.
  if (FMatchStack.size() <= 1) {
    SetCurParent(ModuleLevelParent());
    FModule->SetEndLine(tok->LineNr() - 1);
    FInClass = false;
    FAcceptDirectives = true;
    FInMethodBlock = false;
    FSectionKind = cskUndefined;
    return;
  }
  const TMatchEntry entry = FMatchStack.back();
  FMatchStack.pop_back();
  if (!entry.IsItem()) return;

  TCodeItem* item = entry.Item;
  auto* cls = dynamic_cast<TClassItem*>(item);
  auto* proc = IsRoutine(item) ? dynamic_cast<TProcItem*>(item) : nullptr;
  if (InclCurLine) {
    // If CurPos is 10 just behind a three-letter "end", the item ends at 9 and the body end is 7,
    // the first letter of "end", in the same measure as SetBeginPos.
    const int line = tok->LineNr() - 1;
    item->SetEndLine(line);
    item->SetEndPos(tok->CurPos() - 1);
    if (proc) {
      proc->SetBodyEndLine(line);
      proc->SetBodyEndPos(tok->CurPos() - 3);
      FInMethodBlock = false;
    }
    const auto curIsSemicolon = [tok] { return tok->TokenKind() == tkSymbol && tok->TokenView() == u";"; };
    if (cls) {
      // A comment or attribute still pending here has no member to belong to. The check works on
      // FCurParent and the prolog lines, so it must come before the next token is read and before
      // the parent moves up. Hint directives may follow the "end" of a class, hence the different
      // way of reading on.
      CheckIrregularMetaData(CurPrologLine());
      if (!curIsSemicolon()) ReadHintDirs(item, false, true, false);
    } else if (!curIsSemicolon()) {
      ReadToken();
    }
    // A semicolon belongs to the item and extends its range, while the body end stays at "end".
    // Another token belongs to what follows, so it is marked to be used again instead of being
    // lost.
    if (curIsSemicolon()) {
      item->SetEndLine(tok->LineNr() - 1);
      item->SetEndPos(tok->CurPos() - 1);
    } else {
      FReuseToken = true;
    }
  } else {
    // An unterminated block ends on the line before the one being read.
    const int line = tok->LineNr() - 2;
    item->SetEndLine(line);
    item->SetEndPos(TCodeItem::cUnterminatedEndPos);
    if (proc) {
      proc->SetBodyEndLine(line);
      proc->SetBodyEndPos(TCodeItem::cUnterminatedEndPos);
      FInMethodBlock = false;
    }
    // A type whose "end" never came: its range is not the whole declaration.
    if (cls)
      FErrors->AddMessageLineFmt(Format(u"Declaration of %s has no \"end\"", {cls->Name()}), cls->LineNr() + 1, 1,
                                 smtError);
  }

  // The parent moves up only if the closed item is the current one. SetCurParent also clears the
  // section kind, so the section is set after it, further down.
  if (item == FCurParent) {
    TCodeItem* parent = item->Parent();
    SetCurParent(parent ? parent : FModule);
  }
  if (cls) {
    TSourceLanguage* language = FModule->Language();
    const bool nestedTypes = language && language->SupportsNestedTypes();
    // SetInClass(false) unrolls the whole match stack. For a type nested in a class that would
    // close the outer class as unterminated, so the parser stays in class mode while the new
    // parent is itself a class.
    if (!(nestedTypes && dynamic_cast<TClassItem*>(FCurParent))) SetInClass(false);
    SetSectionKind(cskType);
    // The sections inside the class changed the current visibility; what follows the type gets the
    // visibility the type itself had.
    FCurVisibility = cls->Visibility();
  } else {
    SetSectionKind(cskUndefined);
  }
}

void TCustomPascalModuleExplorer::UnrollMatchStack() {
  // Each round pops one entry, so the loop ends.
  while (FMatchStack.size() > 1) PopMatch(false);
  // Set directly, because SetInClass(false) would call this method again.
  FInClass = false;
  FAcceptDirectives = true;
  SetCurParent(ModuleLevelParent());
}

// Follows the include stack from the outermost file inwards as long as each marker is a child of
// the one before. If the module includes A at its top level and A includes B inside a class, the
// chain breaks at B and A's marker is the result.
TCodeItem* TCustomPascalModuleExplorer::ModuleLevelParent() const {
  TCodeItem* result = FModule;
  for (const TIncludeEntry& entry : FIncludeStack) {
    if (!entry.Marker || entry.Marker->Parent() != result) break;
    result = entry.Marker;
  }
  return result;
}

// --- directives ---------------------------------------------------------------------------------

void TCustomPascalModuleExplorer::HandleDirective(const QString& Directive) {
  // Both comment forms are reduced to the bare text: "{$R *.dfm}" gives "R *.dfm". Text in neither
  // form is ignored.
  TPreprocessedPascalTokenizer* tok = GetTokenizer();
  QStringView rest(Directive);
  if (rest.startsWith(u"{$")) {
    rest = rest.mid(2);
    if (rest.endsWith(u'}')) rest.chop(1);
  } else if (rest.startsWith(u"(*$")) {
    rest = rest.mid(3);
    if (rest.endsWith(u"*)")) rest.chop(2);
  } else {
    return;
  }
  if (rest.isEmpty()) return;

  bool isRegion = false;
  if (rest.startsWith(u"ENDREGION", Qt::CaseInsensitive)) {
    isRegion = true;
    // The region words are tested before the single letter R, since "REGION" would otherwise pass
    // as a resource directive.
    PopRegion();
  } else if (rest.startsWith(u"REGION", Qt::CaseInsensitive)) {
    isRegion = true;
    QString name;
    // Six is the length of "REGION". A broken name is reported, yet the region is still opened, so
    // that its $ENDREGION finds a partner.
    if (!SourceStrToStr(rest.mid(6).trimmed(), name))
      FErrors->AddMessageLineFmt(QStringLiteral("Error in region name (unterminated string)"), tok->LineNr() - 1,
                                 tok->CurPos(), smtError);
    PushRegion(name);
  } else if (rest.startsWith(u'R', Qt::CaseInsensitive) && rest.size() > 6) {
    // For "R *.dfm" the last six characters are " *.dfm", which trim to "*.dfm". For "R Foo.dfm"
    // they are "oo.dfm", which does not match: only the wildcard form names the module's own form
    // file.
    const QStringView tail = rest.trimmed().right(6).trimmed();
    if (tail.compare(u"*.dfm", Qt::CaseInsensitive) == 0 || tail.compare(u"*.nfm", Qt::CaseInsensitive) == 0 ||
        tail.compare(u"*.fmx", Qt::CaseInsensitive) == 0) {
      // Design info that is already there is kept, so a second form directive adds nothing.
      if (FModule && !FModule->DesignInfo()) TDFMModuleDesignInfo::Create(FModule, tok->LineNr() - 1);
    }
  }

  // The flags on the class are set whatever the warning filter holds; the filter below governs
  // only the messages.
  if (auto* cls = dynamic_cast<TClassItem*>(FCurParent)) {
    if (isRegion)
      cls->SetContainsRegions(true);
    else if (!FAcceptDirectives)
      cls->SetContainsDirectives(true);
  }
  if (!FAcceptDirectives) {
    if (isRegion) {
      if (FClassWarningFilter.Contains(cwRegion))
        FErrors->AddMessageLineFmt(Format(u"Ignored region directive: %s", {Directive}), tok->LineNr(),
                                   tok->TokenStartPos(), smtWarning);
    } else if (FClassWarningFilter.Contains(cwDirective)) {
      FErrors->AddMessageLineFmt(Format(u"Ignored compiler directive: %s", {Directive}), tok->LineNr(),
                                 tok->TokenStartPos(), smtWarning);
    }
  }
}

// --- regions ------------------------------------------------------------------------------------

void TCustomPascalModuleExplorer::PushRegion(const QString& Name) {
  // Without a current region, as outside a refresh, there is no tree to add to. Otherwise the new
  // region becomes the child of the current one and then the current one itself.
  if (!FCurRegion) return;
  TSourceRegion* region = TSourceRegion::Create(FCurRegion);
  region->SetName(Name);
  region->SetLineNr(GetTokenizer()->LineNr() - 1);
  FCurRegion = region;
}

void TCustomPascalModuleExplorer::PopRegion() {
  const TPreprocessedPascalTokenizer* tok = GetTokenizer();
  // The root region has no parent and is not closed by a directive, so an $ENDREGION that meets it
  // is reported as unmatched.
  if (FCurRegion && FCurRegion->Parent()) {
    FCurRegion->SetEndLine(tok->LineNr() - 1);
    FCurRegion = FCurRegion->Parent();
    return;
  }
  FErrors->AddMessageLineFmt(QStringLiteral("Unmatched $ENDREGION"), tok->LineNr(), 1, smtError);
}

void TCustomPascalModuleExplorer::UnrollRegions() {
  if (!FCurRegion) return;
  // The module's end line is used for all regions left open, so it must be set before this runs.
  // With two regions open, two messages appear and three end lines are set, the root's included.
  const int endLine = FModule ? FModule->EndLine() : 0;
  for (;;) {
    FCurRegion->SetEndLine(endLine);
    if (!FCurRegion->Parent()) break;
    FErrors->AddMessageLineFmt(QStringLiteral("Unmatched $REGION"), FCurRegion->LineNr() + 1, 0, smtError);
    FCurRegion = FCurRegion->Parent();
  }
}

// --- include files ------------------------------------------------------------------------------

void TCustomPascalModuleExplorer::IncludeEnter(const QString& FileName) {
  TPreprocessedPascalTokenizer* tok = GetTokenizer();
  TCodeItem* parent = FCurParent ? FCurParent : FModule;
  if (!parent) return;
  auto* item = TCodeItem::NewChild<TIncludeFileItem>(parent, FileName);
  // FCurParent is saved as it stands, even when null, although the marker is then placed under the
  // module.
  FIncludeStack.push_back(TIncludeEntry{FCurParent, item});
  item->SetVisibility(FCurVisibility);
  item->SetLineNr(tok->LineNr() - 1);
  item->SetItemStartPos(tok->TokenStartPos());
  item->SetDeclEndPos(tok->LineNr() - 1, tok->CurPos() - 1);
  // The declarations of the file continue the section they stand in.
  FCurParent = item;
}

void TCustomPascalModuleExplorer::IncludeLeave(const QString& /*FileName*/) {
  if (FIncludeStack.empty()) return;
  // The saved parent comes back whatever parent the text of the file left behind.
  FCurParent = FIncludeStack.back().SavedParent;
  FIncludeStack.pop_back();
}

// Tries the places in order and stops at the first hit. FileName and IncludeCode receive the
// result only through found(); on failure FileName is unchanged and IncludeCode is empty.
bool TCustomPascalModuleExplorer::ResolveInclude(QString& FileName, QString& IncludeCode) {
  IncludeCode.clear();
  const QString asGiven = FileName;
  QString name = FileName;
  QString code;
  const auto found = [&] {
    FileName = name;
    IncludeCode = code;
    return true;
  };

  // 1. The name as written, relative names against the current folder.
  if (LoadIncludeFile(name, code, QString())) return found();
  const QString moduleFile = FModule ? FModule->FileName() : QString();
  // A module without a file name ends the search here, without a warning.
  if (moduleFile.isEmpty()) return false;

  // 2. The module's folder.
  if (LoadIncludeFile(name, code, QFileInfo(moduleFile).absolutePath())) return found();

  // 3. The IDE's project and library search paths.
  if (const std::shared_ptr<IKyxUseUnitsServices> services = UseUnitsServices()) {
    TStringList folders;
    try {
      services->GetProjectSearchPaths(&folders, TUseUnitSearchPaths{uuspProjectPath, uuspLibraryPath});
    } catch (const Exception&) {
      folders.Clear();  // a service that fails offers no folders
    }
    for (int i = 0; i < folders.Count(); ++i) {
      const QString folder = LocalFolder(folders.Get(i));
      if (folder.isEmpty()) continue;
      if (LoadIncludeFile(name, code, folder)) return found();
    }
  }

  EmitWarning(Format(u"Include file not found: %s", {asGiven}));
  return false;
}

}  // namespace kyx
