/*
 * Keeps class templates as registry values, packing file name and palette page into one comma
 * text. RegisterCodeTemplate is the full route: it settles the name, asks before replacing, writes
 * through AddCodeTemplateToReg and reports the result. GetCodeTemplateData unpacks a value again,
 * and GetCodeTemplatePages builds on it. The registry is opened anew for each access, so no
 * template data is cached in the object; its only state is the interaction handler.
 */
#include "Wizards/CTemplateReg.h"

#include "Common/KvEngineDefs.h"
#include "Platform/Rtl/SysUtils.h"
#include "Platform/Windows/Registry.h"
#include "World/FileUtil.h"
#include "World/Kyx.Exceptions.h"

#include <memory>

namespace kyx {

namespace {

constexpr int kTemplateSettingsVersion = 15;

const QString STemplateExists = QStringLiteral("A template named %s already exists. Replace?");
const QString STemplateAdded = QStringLiteral("Template %s has been added to the palette");
const QString SReplaceDefaultImage = QStringLiteral("To replace the default image, create bitmap");
const QString SUndefinedTemplate = QStringLiteral("Undefined Template is not registered");

std::unique_ptr<TCodeTemplateRegistry> GRegistry;

bool NeedsQuotes(const QString& Item) {
  // An empty item must appear as a quoted pair to keep its place in the list.
  if (Item.isEmpty()) return true;
  for (QChar c : Item)
    if (c == u' ' || c == u',' || c == u'"' || c.unicode() < 32 || c.unicode() == 127) return true;
  return false;
}

}  // namespace

// The quoting lets SetCommaText split the value into the same items again. The items C:\My
// Files\A.pas and Tools give "C:\My Files\A.pas",Tools, where the blank would otherwise end the
// first item.
QString CodeTemplateCommaText(const QStringList& Items) {
  QStringList parts;
  parts.reserve(Items.size());
  for (const QString& item : Items) {
    if (!NeedsQuotes(item)) {
      parts << item;
      continue;
    }
    QString quoted = item;
    quoted.replace(u'"', QStringLiteral("\"\""));
    parts << u'"' + quoted + u'"';
  }
  return parts.join(u',');
}

// Readers and writers all take the key from here, which keeps them on the same settings version.
QString TCodeTemplateRegistry::RegPath() { return CodeTemplateRegPath(kTemplateSettingsVersion); }

void TCodeTemplateRegistry::GetRegisteredCodeTemplates(TStrings& Strings) {
  // Cleared before the key is opened, so a missing key yields an empty list rather than the
  // caller's old content.
  Strings.Clear();
  TRegistry reg;
  if (!reg.OpenKeyReadOnly(RegPath())) return;
  reg.GetValueNames(&Strings);
}

// FileName and PalettePage are assigned only once the value has been split; the earlier False
// returns leave them as they were.
bool TCodeTemplateRegistry::GetCodeTemplateData(const QString& TemplateName, QString& FileName, QString& PalettePage) {
  try {
    TRegistry reg;
    if (!reg.OpenKeyReadOnly(RegPath()) || !reg.ValueExists(TemplateName)) return false;
    const QString data = reg.ReadString(TemplateName);
    if (data.isEmpty()) return false;
    TStringList items;
    items.SetCommaText(data);
    if (items.Count() == 0) return false;
    FileName = items.Get(0).trimmed();
    PalettePage = items.Count() > 1 ? items.Get(1).trimmed() : QString();
    return true;
  } catch (const Exception&) {
    // Turning the exception into False lets GetCodeTemplatePages skip one unreadable value and go
    // on with the rest.
    return false;
  }
}

void TCodeTemplateRegistry::GetCodeTemplatePages(TStrings& Strings) {
  Strings.Clear();
  TStringList names;
  GetRegisteredCodeTemplates(names);
  for (int i = 0; i < names.Count(); ++i) {
    QString fileName, page;
    // A template without a page contributes the empty string as a page.
    if (GetCodeTemplateData(names.Get(i), fileName, page) && Strings.IndexOf(page) < 0) Strings.Add(page);
  }
}

bool TCodeTemplateRegistry::CodeTemplateExists(const QString& TemplateName) {
  TRegistry reg;
  return reg.OpenKeyReadOnly(RegPath()) && reg.ValueExists(TemplateName);
}

void TCodeTemplateRegistry::AddCodeTemplateToReg(const QString& FileName, const QString& TemplateName,
                                                 const QString& PalettePage) {
  TRegistry reg;
  if (!reg.OpenKey(RegPath(), true)) throw ERegistryException(QStringLiteral("Failed to create key ") + RegPath());
  reg.WriteString(TemplateName, CodeTemplateCommaText({FileName, PalettePage}));
}

void TCodeTemplateRegistry::UnregisterCodeTemplate(const QString& TemplateName) {
  try {
    TRegistry reg;
    // Opened without creating, since a missing key means there is nothing to delete.
    if (reg.OpenKey(RegPath(), false)) reg.DeleteValue(TemplateName);
  } catch (const Exception&) {
    // Unregistering is best effort: a value that cannot go stays listed.
  }
}

void TCodeTemplateRegistry::RegisterCodeTemplate(const QString& FileName, const QString& TemplateName,
                                                 const QString& PalettePage) {
  QString name = TemplateName.trimmed();
  // A blank name with the file C:\T\List.pas registers the template as List.
  if (name.isEmpty()) name = JustFileName(FileName).trimmed();
  if (name.isEmpty()) throw EKyxException(SUndefinedTemplate);
  if (CodeTemplateExists(name)) {
    bool cancelled = false;
    // With no handler assigned, cancelled stays False and the existing template is replaced
    // without a question. A refusal leaves through Abort, before the write.
    Interact(Format(STemplateExists, {name}), intConfirmation, cancelled);
    if (cancelled) Abort();
  }
  // Writing the value replaces an existing one in place: the old value goes only with the write.
  AddCodeTemplateToReg(FileName, name, PalettePage);
  QString msg = Format(STemplateAdded, {name});
  // For List.pas the bitmap looked for is List.bmp in the same folder; the hint is added only when
  // it does not exist.
  const QString bitmap = ChangeFileExt(FileName, QStringLiteral(".bmp"));
  if (!FileExists(bitmap)) msg += u'\r' + SReplaceDefaultImage + u'\r' + bitmap;
  bool cancelled = false;
  // The message is for information only, so the answer is not looked at: the value is already
  // written.
  Interact(msg, intInformation, cancelled);
}

void TCodeTemplateRegistry::Interact(const QString& Msg, TCodeTemplateInteraction Kind, bool& Cancelled) {
  Cancelled = false;
  if (FOnInteract) FOnInteract(Msg, Kind, Cancelled);
}

bool TCodeTemplateRegistry::IsTemplateForSourceLanguage(const QString& FileName, TSourceLanguageKind Language) {
  const bool pascalFile = ExtractFileExt(FileName).compare(QStringLiteral(".pas"), Qt::CaseInsensitive) == 0;
  const bool pascalLanguage = Language == lanUndefined || Language == lanPascal;
  // Compares two yes/no answers, so only ".pas" is told apart: a .cpp file fits any language other
  // than Pascal and undefined, and so does a .txt file.
  return pascalFile == pascalLanguage;
}

TCodeTemplateRegistry& CodeTemplateRegistry() {
  if (!GRegistry) GRegistry = std::make_unique<TCodeTemplateRegistry>();
  return *GRegistry;
}

// References obtained earlier become invalid. A later call of CodeTemplateRegistry makes a new
// object, which has no interaction handler until one is set.
void FinalizeCodeTemplateRegistry() { GRegistry.reset(); }

}  // namespace kyx
