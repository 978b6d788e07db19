/*
 * Supplies the values behind documentation templates and applies such templates to the text of a
 * memo. A TDocToolsEditor owns the synchronizer, module and editor interface that its base class
 * works through, and sets up a surround context on the documentation store for each template
 * request. That context takes its macros from the editor's event, which ResolveMacroEvent can
 * supply from a TDocMacroResolver. The resolver asks its own handler first, and its composite
 * macros call back into ResolveMacro for their parts.
 */
#include "Wizards/DocTools.h"

#include "Editing/EditSynchronizers.h"
#include "Editing/EditorInterfaces.h"
#include "Engine/CodeItems.h"
#include "Engine/MacroExp.h"
#include "Engine/ModuleItems.h"
#include "Engine/ParamLists.h"
#include "Engine/SourceLanguages.h"
#include "Platform/Rtl/Classes.h"
#include "Platform/Rtl/SysUtils.h"
#include "Wizards/SurroundHandler.h"
#include "World/Kyx.Exceptions.h"
#include "World/KvStrUtils.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QPoint>

namespace kyx {

// === the macro resolver =======================================================================

TDocMacroResolver::TDocMacroResolver(TSelectDocEntityEvent AOnSelectDocEntity)
    : FOnSelectDocEntity(std::move(AOnSelectDocEntity)) {}

TDocMacroResolver::~TDocMacroResolver() = default;

bool TDocMacroResolver::ResolveMacro(const QString& MacroName, QString& Value) {
  // The handler runs before the built-in names, so it can replace any of them, even "date". The
  // parts that the built-in macros ask for ("parameters", "classname", "membername") are not
  // built-in names, so only this handler can supply them.
  if (FOnResolveMacro && FOnResolveMacro(MacroName, Value)) return true;
  if (SameText(MacroName, u"_parameter_list_")) {
    Value = BuildDocParameterList();
  } else if (SameText(MacroName, u"_select_entity_")) {
    Value = SelectDocEntity();
  } else if (SameText(MacroName, u"location")) {
    Value = GetLocation();
  } else if (SameText(MacroName, u"date")) {
    const QDateTime now = FClock ? FClock() : QDateTime::currentDateTime();
    Value = FLocale.toString(now.date(), QLocale::ShortFormat);
  } else if (SameText(MacroName, u"time")) {
    const QDateTime now = FClock ? FClock() : QDateTime::currentDateTime();
    Value = FLocale.toString(now.time(), QLocale::LongFormat);
  } else {
    return false;
  }
  return true;
}

QString TDocMacroResolver::MacroValue(const QString& Name) {
  QString value;
  // A handler may write to the value and still answer False; clearing it makes an unsupplied macro
  // read as empty, which GetLocation relies on.
  if (!ResolveMacro(Name, value)) value.clear();
  return value;
}

QString TDocMacroResolver::BuildDocParameterList() {
  QString parameters;
  // Leaving here means the format template is not looked up, so a missing one raises only once
  // "parameters" is supplied, even if it is supplied empty.
  if (!ResolveMacro(QStringLiteral("parameters"), parameters)) return QString();
  TParamList list(FLanguage);
  list.SetText(parameters);
  const QString format = GetParamFormat();
  TStringList lines;
  TStringList macros;
  macros.SetCaseSensitive(false);
  for (int i = 0; i < list.Count(); ++i) {
    const TParam* param = list.Params(i);
    macros.Clear();
    // Added, not set: an untyped parameter's empty type must still replace its reference.
    macros.Add(QStringLiteral("param_name=") + param->Name());
    macros.Add(QStringLiteral("param_type=") + param->TypeName());
    TStringList expanded;
    // The expansion is split into lines and rejoined below, so a format of several lines gives
    // several lines for each parameter, and the line ends become CR LF whatever the format used.
    expanded.SetText(ExpandMacros(format, macros));
    lines.AddStrings(expanded);
  }
  QString result;
  for (int i = 0; i < lines.Count(); ++i) result += lines.Get(i) + QStringLiteral("\r\n");
  return result;
}

QString TDocMacroResolver::GetLocation() {
  const QString className = MacroValue(QStringLiteral("classname"));
  const QString memberName = MacroValue(QStringLiteral("membername"));
  if (!className.isEmpty() && !memberName.isEmpty()) return className + u'.' + memberName;
  return className.isEmpty() ? memberName : className;
}

QString TDocMacroResolver::SelectDocEntity() {
  QString entity;
  if (!FOnSelectDocEntity || !FOnSelectDocEntity(*this, entity)) Abort();
  return entity;
}

QString TDocMacroResolver::GetParamFormat() const {
  // The snippet comes from this local store, so its prefix has to be taken before the function
  // returns. Each call reads the store anew, so BuildDocParameterList asks once, ahead of its
  // loop.
  TEmbraceSnippetsStore store(sskDocTools);
  const QString name = ParameterFormatTemplate.toString();
  const TEmbraceSnippet* snippet = store.FindSnippet(name, FLanguage);
  if (!snippet) throw EKvToolsException(Format(u"Missing template: %s", {name}));
  return snippet->Prefix();
}

TResolveMacroEvent TDocMacroResolver::ResolveMacroEvent() {
  return [this](const QString& MacroName, QString& Value) { return ResolveMacro(MacroName, Value); };
}

// === the memo's module editor =================================================================

namespace {

std::unique_ptr<TModuleItem> NewDocModule(TSourceLanguageKind Language) {
  auto module = std::make_unique<TModuleItem>();
  module->SetLanguage(TSourceLanguage::Instance(Language));
  module->SetModuleType(mtUnknown);
  return module;
}

std::unique_ptr<TStringsSynchronizer> NewLinesSynchronizer(TStrings* Lines) {
  KYX_ASSERT(Lines != nullptr, "The documentation editor needs the memo's lines");
  return std::make_unique<TStringsSynchronizer>(Lines);
}

}  // namespace

TDocToolsEditor::TDocToolsEditor(TStrings* Lines, std::unique_ptr<TEditorInterface> AEditorInterface,
                                 TSourceLanguageKind Language, TResolveMacroEvent AOnResolveMacro)
    : TDocToolsEditor(NewLinesSynchronizer(Lines), NewDocModule(Language), std::move(AEditorInterface),
                      std::move(AOnResolveMacro)) {}

// The base class is constructed before the members, so it takes plain pointers while the
// parameters still own the objects. Moving the owners afterwards leaves the objects at the same
// addresses. The public constructor delegates here so that both objects exist before the base
// needs them.
TDocToolsEditor::TDocToolsEditor(std::unique_ptr<TStringsSynchronizer> ASynchronizer, std::unique_ptr<TModuleItem> AModule,
                                 std::unique_ptr<TEditorInterface> AEditorInterface, TResolveMacroEvent AOnResolveMacro)
    : TModuleEditor(AModule.get(), ASynchronizer.get()),
      FSynchronizerObject(std::move(ASynchronizer)),
      FModuleObject(std::move(AModule)),
      FEditorInterfaceObject(std::move(AEditorInterface)),
      FOnResolveMacro(std::move(AOnResolveMacro)) {
  SetEditorInterface(FEditorInterfaceObject.get());
}

// Members are destroyed before the base class, so the base has to let go of the interface while it
// still exists.
TDocToolsEditor::~TDocToolsEditor() { SetEditorInterface(nullptr); }

// Tries the most specific path first. For a method whose display name is N, the paths are
// "system.Default_Template.N.void" if it has no result, then "system.Default_Template.N", then
// "system.Default_Template", which is returned without asking the store.
QString TDocToolsEditor::DefaultTemplateName(TCodeItemKind Kind, TSourceLanguageKind Language, bool VoidMethod) {
  const QString fallback = DefaultDocTemplate.toString();
  if (Kind == ckNone) return fallback;
  if (ClassKinds.Contains(Kind)) Kind = ckClass;
  if (Kind == ckMethodImpl) Kind = ckMethod;
  QString kindName = CodeItemDisplayName(Kind, lanPascal);
  kindName.removeIf([](QChar C) { return C.unicode() <= 32; });
  const QString candidate = fallback + u'.' + kindName;
  TEmbraceSnippetsStore store(sskDocTools);
  // The store's own spelling of the path: lookups ignore case, the kind names do not keep it.
  if (VoidMethod && (Kind == ckProcedure || Kind == ckMethod))
    if (const TEmbraceSnippet* snippet = store.FindSnippet(candidate + QStringLiteral(".void"), Language))
      return snippet->NamePath();
  if (const TEmbraceSnippet* snippet = store.FindSnippet(candidate, Language)) return snippet->NamePath();
  return fallback;
}

bool TDocToolsEditor::HandleSurroundWizard(const QString& Wizard, TStrings* Context, TSurroundTemplateData& TemplateData,
                                           const TRect& /*Selection*/) {
  const TSourceLanguageKind language = GetModule() ? GetModule()->LanguageKind() : LanguageKind();
  TSurroundTemplateContext context(sskDocTools, language);
  context.OnResolveMacro = FOnResolveMacro;
  context.SetMacros(Context);
  if (!Wizard.isEmpty()) {
    if (!TSurroundWithHandler::GetSnippetData(Wizard, context, TemplateData)) Abort();
    // Only after the choice, so that a cancelled one leaves an empty memo as it was.
    GiveEmptyMemoALine();
    return true;
  }
  TPoint position;
  if (FUseToolsPopupPosition) {
    position = FToolsPopupPosition;
  } else if (!EditorInterface() || !EditorInterface()->GetCursorScreenPos(position)) {
    // The mouse can be asked for only under a GUI application; under any other the position keeps
    // the value it has.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
      const QPoint mouse = QCursor::pos();
      position = {mouse.x(), mouse.y()};
    }
  }
  context.SetPopupPosition(position);
  if (!TSurroundWithHandler::Execute(context, TemplateData)) Abort();
  GiveEmptyMemoALine();
  return true;
}

void TDocToolsEditor::GiveEmptyMemoALine() {
  // The texts go around the line at the cursor: a memo without text has none yet.
  TStrings* lines = FSynchronizerObject->GetEditBuffer();
  if (lines && lines->Count() == 0) FSynchronizerObject->InsertText(0, 0, QString());
}

}  // namespace kyx
