// The writer of the member copy buffer.
#include "Editing/PascalMemberCopiers.h"

#include "Editing/MemberAttributes.h"
#include "Editing/ModuleEditors.Items.h"
#include "Engine/ClassItems.h"
#include "Engine/CodeItemSort.h"
#include "Engine/CodeItems.h"
#include "Engine/IdentValidators.h"
#include "Engine/MemberItems.h"
#include "Engine/ProcItems.h"
#include "Engine/SourceLanguages.h"
#include "World/TextStrm.h"

#include <QScopeGuard>
#include <algorithm>

namespace kyx {

namespace {

constexpr TCodeItems CopiedMemberKinds{ckField, ckMethod, ckProperty, ckEvent, ckResClause, ckVariantSection};

TCodeItem* MemberOf(const TList& List, int Index) { return static_cast<TCodeItem*>(List.Get(Index)); }

// The section keyword a field of Kind stands under.
QString FieldSectionWord(TFieldKind Kind) {
  switch (Kind) {
    case fkInstance:
      return QStringLiteral("var");
    case fkStatic:
      return QStringLiteral("class var");
    case fkConst:
      return QStringLiteral("const");
    case fkResourceString:
      return QStringLiteral("resourcestring");
    case fkStaticThread:
      return QStringLiteral("class threadvar");
  }
  // Reached only for a value that matches no case above; the plain field keyword is the fallback.
  return QStringLiteral("var");
}

}  // namespace

void TPascalMemberCopier::CopyMembersToStrings(TClassItem* Parent, const TList& Members, const QString& ClassifierName,
                                               TStrings& Strings) {
  TStringsText output(&Strings, false);
  CopyMembersToStream(Parent, Members, ClassifierName, output);
}

void TPascalMemberCopier::CopyMembersToStream(TClassItem* Parent, const TList& Members, const QString& ClassifierName,
                                              TTextStream& Output) {
  // The private writers work from these fields, so they are set anew on each call before anything
  // is written.
  FParent = Parent;
  FOutput = &Output;
  FMembers.Clear();
  for (int i = 0; i < Members.Count(); ++i) {
    TCodeItem* member = MemberOf(Members, i);
    if (member && CopiedMemberKinds.Contains(member->Kind()) && FMembers.IndexOf(member) < 0) FMembers.Add(member);
  }
  FClassifierName = ClassifierName;
  if (FClassifierName.isEmpty()) {
    QString name;
    QString qualifier;
    // If the split fails the whole name is used, whatever the call has left in name.
    if (!TSourceLanguage::Instance(lanPascal)->IdentValidator()->SplitQualifierAndName(Parent->Name(), true, name,
                                                                                       qualifier))
      name = Parent->Name();
    FClassifierName = name;
  }

  Output.WriteLine(CopyMaskSignature(cimClassMembers, LanguageKind()));
  Output.WriteLine(QStringLiteral("unit _Kv_Copy_Buffer_;"));
  Output.WriteLine(QString());
  Output.WriteLine(QStringLiteral("interface"));
  Output.WriteLine(QString());
  Output.WriteLine(QStringLiteral("type"));

  // A class without a source line has no leading white space to measure, so its stored indention
  // is used. With a value of 2, the visibility words and the closing end get 2 spaces and the
  // member declarations 4, since WriteMemberGroups doubles the indent.
  const int indention = Parent->LineNr() >= 0 ? GetLeadWhiteSpaceCnt(Parent) : Parent->Indention();
  // The heading of the template class: the source's declaration under the template's name.
  auto heading = TCodeItem::NewItem<TClassItem>();
  heading->AssignDeclaration(Parent);
  // The new name goes to a scratch item, so Parent keeps its own.
  heading->SetName(FClassifierName);
  heading->SetIndention(indention);
  TStringList lines;
  Editor()->WrappedDeclaration(heading.get(), lines);
  for (int i = 0; i < lines.Count(); ++i) Output.WriteLine(lines.Strings(i));

  WriteMemberGroups(indention);
  Output.WriteLine(QString(indention, u' ') + QStringLiteral("end;"));
  Output.WriteLine(QString());
  Output.WriteLine(QString());
  Output.WriteLine(QStringLiteral("implementation"));
  Output.WriteLine(QString());
  WriteMethodBlocks();
  Output.WriteLine(QString());
  Output.WriteLine(QStringLiteral("end."));
}

void TPascalMemberCopier::WriteLines(int First, int Last) {
  const TStrings* code = Editor()->Code();
  // Both ends are inclusive and cut to the code. A First beyond Last, as for an implementation
  // that ends with its heading, writes nothing.
  for (int line = std::max(First, 0); code && line <= Last && line < code->Count(); ++line)
    FOutput->WriteLine(code->Strings(line));
}

void TPascalMemberCopier::WriteMemberGroups(int Indention) {
  TList sorted;
  for (int i = 0; i < FMembers.Count(); ++i) sorted.Add(FMembers.Get(i));
  // Sorts a copy, so FMembers keeps the caller's order. The loop below writes a visibility word at
  // each change, so members of one visibility have to stand together or the words would repeat.
  sorted.Sort(CodeItemVisibilityKindSort);
  const QString indent(Indention, u' ');
  // These start values match the state right after a class heading: members of default visibility
  // and plain instance fields need no keyword there.
  TVisibility visibility = scDefault;
  TFieldKind section = fkInstance;
  for (int i = 0; i < sorted.Count(); ++i) {
    TCodeItem* member = MemberOf(sorted, i);
    if (member->Visibility() != visibility) {
      visibility = member->Visibility();
      FOutput->WriteLine(indent + Language()->VisibilityStr(visibility));
      // A visibility word ends the running field section, so tracking starts over. Within one
      // visibility, an instance field, a static one and another instance one get no keyword, then
      // "class var", then "var".
      section = fkInstance;
    }
    if (auto* field = dynamic_cast<TFieldItem*>(member); field && field->Kind() == ckField) {
      if (field->FieldKind() != section) {
        section = field->FieldKind();
        FOutput->WriteLine(indent + FieldSectionWord(section));
      }
    }
    if (member->HasProlog()) WriteLines(member->PrologLine(), member->LineNr() - 1);
    // The attributes in front of the declaration on its line are the member's: they go along,
    // on a line of their own (the declaration is written from the model).
    if (const QString attributes = AttributesBeforeItem(*Editor(), member); !attributes.isEmpty())
      FOutput->WriteLine(indent + indent + attributes);
    FOutput->WriteLine(indent + indent + member->Declaration());
  }
}

void TPascalMemberCopier::WriteMethodBlocks() {
  TList implementations;
  for (int i = 0; i < FMembers.Count(); ++i) {
    auto* method = dynamic_cast<TMethodItem*>(MemberOf(FMembers, i));
    if (!method || method->Kind() != ckMethod) continue;
    auto* impl = dynamic_cast<TMethodImplItem*>(method->Impl());
    // A method whose implementation is absent or has no source line gets no block; its declaration
    // is still in the class.
    if (impl && impl->LineNr() >= 0 && implementations.IndexOf(impl) < 0) implementations.Add(impl);
  }
  implementations.Sort(CodeItemKindSort);
  const QString templateName = NormalizeGenericName(FClassifierName);
  for (int i = 0; i < implementations.Count(); ++i) {
    auto* impl = static_cast<TMethodImplItem*>(implementations.Get(i));
    if (impl->HasProlog()) WriteLines(impl->PrologLine(), impl->LineNr() - 1);
    TStringList heading;
    {
      const QString savedBaseClass = impl->BaseClass();
      // The heading is rendered from the module's own item, so its class name is swapped for the
      // template's only for this block. The guard puts it back even if WrappedDeclaration throws;
      // otherwise the model would keep the buffer's class name.
      const auto restore = qScopeGuard([impl, savedBaseClass] { impl->SetBaseClass(savedBaseClass); });
      impl->SetBaseClass(templateName);
      Editor()->WrappedDeclaration(impl, heading);
    }
    for (int l = 0; l < heading.Count(); ++l) FOutput->WriteLine(heading.Strings(l));
    WriteLines(impl->HeaderEndLine() + 1, impl->EndLine());
    FOutput->WriteLine(QString());
  }
}

}  // namespace kyx
