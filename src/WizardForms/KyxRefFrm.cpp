/*
 * Lets the user pick a code entity from a tree of sources, files and entities, and returns it as a
 * file name plus a "::" path. Start-up creates the provider list, and the dialog makes one root
 * per provider in it. FillNode loads a root or a file on first expansion: file IDs come from the
 * provider, entities from the module cache under its lock. A filter change rebuilds the whole
 * tree, so the selection is carried across as FFileName and FEntityPath and found again by
 * SelectFile and SelectEntityPath. InitializeKyxRefFrm has to run before the dialog has a source
 * to show.
 */
#include "WizardForms/KyxRefFrm.h"

#include "Caches/ModuleCaches.h"
#include "Common/Kyx.ImagesConst.h"
#include "Controls/CodeItemFltr.h"
#include "Controls/KindBtns.h"
#include "Controls/Scopfltr.h"
#include "Engine/CodeItems.h"
#include "Engine/ModuleExplorers.h"
#include "Engine/ModuleItems.h"
#include "Engine/SourceLanguages.h"
#include "Platform/Rtl/Classes.h"
#include "Platform/Rtl/SysUtils.h"
#include "Platform/Vcl/ImgList.h"
#include "Wizards/DocTools.h"
#include "World/Kyx.Exceptions.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace kyx {

namespace {

// A null list means the unit is not started or already shut down; the constructor and destructor
// of a provider and FileProviders test for it. A function-local static exists by the time of the
// first call, whatever the order in which other statics are built.
std::unique_ptr<std::vector<TSourceFileProvider*>>& ProviderList() {
  static std::unique_ptr<std::vector<TSourceFileProvider*>> list;
  return list;
}

// A plain pointer without ownership: the provider is also in ProviderList, and FinalizeKyxRefFrm
// deletes it through that list.
TModuleCacheProvider*& CacheProviderInstance() {
  static TModuleCacheProvider* provider = nullptr;
  return provider;
}

// The open dialog's filter index, kept while the add-in runs.
int GLastFilterIndex = 0;

const QStringView SNoEntitySelected = u"No entity selected";

// The kinds of the two kind filters.
constexpr TCodeItems ClassifierKinds{ckEnum,   ckClass,         ckInterface, ckRecord,
                                     ckObject, ckDispInterface, ckHelper,    ckRecordHelper};
constexpr TCodeItems MemberFilterKinds{ckDelegate, ckFunctionPointer, ckMethodReference, ckProcedure,
                                       ckField,    ckMethod,          ckProperty,        ckEvent};
// Items whose children the tree shows.
constexpr TCodeItems ShownContainerKinds{ckModule,  ckNameSpace,     ckClass,  ckInterface,   ckRecord,
                                    ckObject,  ckDispInterface, ckHelper, ckRecordHelper};
// Kinds that pass whatever their visibility.
constexpr TCodeItems VisibilityFreeKinds{ckModule,   ckNameSpace,     ckEnum,   ckClass,       ckInterface, ckRecord,
                                         ckObject,   ckDispInterface, ckHelper, ckRecordHelper};
// The grouping items of a tree: never shown, their children stand for them.
constexpr TCodeItems GroupingKinds{ckModuleSection, ckCodeSection, ckVisibility, ckVariantSection};

void SetBold(QTreeWidgetItem* Node) {
  QFont font = Node->font(0);
  font.setBold(true);
  Node->setFont(0, font);
}

}  // namespace

// --- providers --------------------------------------------------------------------------------

TSourceFileProvider::TSourceFileProvider() {
  // A provider made before InitializeKyxRefFrm is not registered, and nothing adds it later.
  if (ProviderList()) ProviderList()->push_back(this);
}

TSourceFileProvider::~TSourceFileProvider() {
  // Leaving the list here is what ends the loop in FinalizeKyxRefFrm, which deletes the last
  // provider until the list is empty.
  if (auto& list = ProviderList()) list->erase(std::remove(list->begin(), list->end(), this), list->end());
}

QString TModuleCacheProvider::GetCaption() { return QStringLiteral("parsed source modules"); }

// The object slot of each line carries the module ID as a plain integer cast to a pointer. It must
// not be dereferenced or freed; FillNode casts it back to a number. Without a cache the list stays
// as it was passed in.
void TModuleCacheProvider::AssignFileData(TStrings& Files) {
  TModuleCache* cache = ModuleCacheIfExists();
  if (!cache) return;
  TModuleInfoList& list = cache->LockList();
  try {
    for (int i = 0; i < list.Count(); ++i) {
      const TModuleInfo* info = list.Items(i);
      Files.AddObject(QFileInfo(info->ModuleName()).fileName(), reinterpret_cast<TObject*>(intptr_t(info->ID())));
    }
  } catch (...) {
    // The lock is taken by hand, so an exception from the loop has to release it before travelling
    // on; otherwise the list would stay locked.
    cache->UnlockList();
    throw;
  }
  cache->UnlockList();
}

QString TModuleCacheProvider::GetFilePath(intptr_t ID) {
  TModuleCache* cache = ModuleCacheIfExists();
  if (!cache) return QString();
  // The lock is held until the name has been copied into the result, because info belongs to the
  // cache.
  TModuleCacheLock lock(cache);
  const TModuleInfo* info = cache->GetModuleInfo(int32_t(ID));
  return info ? info->ModuleName() : QString();
}

const std::vector<TSourceFileProvider*>& FileProviders() {
  static const std::vector<TSourceFileProvider*> none;
  return ProviderList() ? *ProviderList() : none;
}

TModuleCacheProvider* CacheProvider() { return CacheProviderInstance(); }

void InitializeKyxRefFrm() {
  // A second call changes nothing, so no second cache provider appears.
  if (ProviderList()) return;
  // The list has to exist before the provider is made, since the base constructor registers only
  // into an existing list.
  ProviderList() = std::make_unique<std::vector<TSourceFileProvider*>>();
  CacheProviderInstance() = new TModuleCacheProvider();
}

void FinalizeKyxRefFrm() {
  if (!ProviderList()) return;
  // The list owns its providers; each leaves it as it goes.
  while (!ProviderList()->empty()) delete ProviderList()->back();
  // The loop above has just deleted this provider; clearing the pointer keeps CacheProvider from
  // handing out a dangling one.
  CacheProviderInstance() = nullptr;
  // The list goes last because the destructors above still use it. Being null again, it also lets
  // InitializeKyxRefFrm start afresh.
  ProviderList().reset();
  GLastFilterIndex = 0;
}

// --- the dialog -------------------------------------------------------------------------------

TKvReferenceForm::TKvReferenceForm(QWidget* AOwner)
    : TWizardDialog(AOwner),
      FTreeView(new QTreeWidget(this)),
      FFilterPanel(new QWidget(this)),
      FFiltersLabel(new QLabel(QStringLiteral("Filters"), FFilterPanel)),
      FImportBtn(new QPushButton(QStringLiteral("Import..."), FFilterPanel)),
      FAliasLabel(new QLabel(QStringLiteral("&Alias:"), this)),
      FAliasCombo(new QComboBox(this)),
      FClassifierFilter(new TCodeItemFilter(FFilterPanel)),
      FMembersFilter(new TCodeItemFilter(FFilterPanel)),
      FVisFilter(new TScopeFilter(FFilterPanel)) {
  setWindowTitle(QStringLiteral("Select link"));
  setObjectName(QStringLiteral("KvReferenceForm"));
  FTreeView->setObjectName(QStringLiteral("TreeView"));
  FTreeView->setHeaderHidden(true);
  FTreeView->setEditTriggers(QAbstractItemView::NoEditTriggers);
  FTreeView->setSelectionMode(QAbstractItemView::SingleSelection);
  // The dialog sees the tree's key presses first, so Space and Enter can accept the selection
  // before the tree handles them.
  FTreeView->installEventFilter(this);
  FTreeView->setIconSize(QSize(16, 16));
  // Files and entities are loaded here on demand. The signal also fires for expansions made by
  // code, as in BuildTree and SelectFile.
  connect(FTreeView, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* Node) { FillNode(Node); });
  connect(FTreeView, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* Node, int) {
    // Only an entity closes the dialog on a double click; on a root or a file the click keeps the
    // tree's own behaviour.
    if (Node && Node->data(0, RoleNodeType).toInt() == ntEntity) done(mrOk);
  });
  // The alias is always empty: its controls stay hidden.
  FAliasLabel->setObjectName(QStringLiteral("AliasLabel"));
  FAliasCombo->setObjectName(QStringLiteral("AliasCombo"));
  FAliasLabel->hide();
  FAliasCombo->hide();

  FFilterPanel->setObjectName(QStringLiteral("FilterPanel"));
  FFiltersLabel->setObjectName(QStringLiteral("FiltersLabel"));
  FImportBtn->setObjectName(QStringLiteral("ImportBtn"));
  connect(FImportBtn, &QPushButton::clicked, this, [this] { ImportClick(); });
  // The two buttons move into the filter panel because PlaceFilters positions them together with
  // the Import button in that panel's coordinates.
  OKBtn()->setParent(FFilterPanel);
  CancelBtn()->setParent(FFilterPanel);

  FClassifierFilter->setObjectName(QStringLiteral("ClassifierFilter"));
  FClassifierFilter->SetStyle(cifsVertical);
  FClassifierFilter->SetVisibleItems(ClassifierKinds);
  FClassifierFilter->SetEnabledItems(ClassifierKinds);
  // The ckObject and ckDispInterface buttons are shown and enabled but start switched off.
  FClassifierFilter->SetItems(ClassifierKinds - TCodeItems{ckObject, ckDispInterface});
  FMembersFilter->setObjectName(QStringLiteral("MembersFilter"));
  FMembersFilter->SetStyle(cifsVertical);
  FMembersFilter->SetVisibleItems(MemberFilterKinds);
  FMembersFilter->SetEnabledItems(MemberFilterKinds);
  // Fields start switched off here; Prepare switches them on.
  FMembersFilter->SetItems(MemberFilterKinds - TCodeItems{ckField});
  FVisFilter->setObjectName(QStringLiteral("VisFilter"));
  FVisFilter->SetStyle(sfsVertical);
  FVisFilter->ApplyDefaultPreset(KYXIMG_VISIBILITY_DEFAULT, KyxImages);
  // The handlers are attached after the initial filter values are set, so that setup does not run
  // FilterChange and rebuild the tree.
  for (TFilterButtonPanel* filter : std::initializer_list<TFilterButtonPanel*>{FClassifierFilter, FMembersFilter, FVisFilter})
    filter->OnFilterChange = [this](TObject*) { FilterChange(); };

  auto* layout = new QHBoxLayout(this);
  layout->addWidget(FTreeView, 1);
  FFilterPanel->setMinimumWidth(96);
  layout->addWidget(FFilterPanel);
  FTreeView->setIconSize(QSize(16, 16));
  RestorePlacement(420, 420);
  // Placed after RestorePlacement so that the geometry starts from the restored size; resizeEvent
  // repeats it on later changes.
  PlaceFilters();
  // FFileName is still empty here, so this shows the roots without selecting a file. Prepare
  // builds the tree again with the selection wanted.
  BuildTree();
}

TKvReferenceForm::~TKvReferenceForm() = default;

void TKvReferenceForm::resizeEvent(QResizeEvent* Event) {
  TWizardDialog::resizeEvent(Event);
  PlaceFilters();
}

void TKvReferenceForm::PlaceFilters() {
  // The buttons at the top right, the filters in a row 6 pixels below their label, at the
  // Import button's left edge and then 28 and 56 pixels further right.
  const int width = std::max(FFilterPanel->width(), 96);
  // A margin of 4 pixels on both sides: the minimum panel width of 96 leaves 88 for the buttons.
  const int buttonWidth = width - 8;
  int top = 0;
  for (QPushButton* button : {static_cast<QPushButton*>(OKBtn()), static_cast<QPushButton*>(CancelBtn()), FImportBtn}) {
    button->setGeometry(4, top, buttonWidth, button->sizeHint().height());
    top += button->sizeHint().height() + 4;
  }
  top += 8;
  FFiltersLabel->setGeometry(4, top, buttonWidth, FFiltersLabel->sizeHint().height());
  top += FFiltersLabel->sizeHint().height() + 6;
  // Read after the loop above has placed the button, which puts it at x = 4. The three filters
  // therefore start at 4, 32 and 60.
  const int left = FImportBtn->x();
  int offset = 0;
  for (TFilterButtonPanel* filter : std::initializer_list<TFilterButtonPanel*>{FClassifierFilter, FMembersFilter, FVisFilter}) {
    const QSize size = filter->CalcSize();
    filter->setGeometry(left + offset, top, size.width(), size.height());
    offset += 28;
  }
}

// Extensions may be separated by commas, semicolons or white space. If cleaning yields "pas" and
// "dpr" for Pascal, the result is "Pascal source files|*.pas;*.dpr|All Files|*.*". Without a
// registry or options for the language, the first pattern part is empty.
QString TKvReferenceForm::OpenDialogFilter(TSourceLanguageKind Language) {
  QStringList patterns;
  if (ExplorerRegistry) {
    if (TModuleExplorerOptions* options = ExplorerRegistry->Options(Language))
      for (QString ext : options->FileExtensions().split(QRegularExpression(QStringLiteral("[,;\\s]+")), Qt::SkipEmptyParts)) {
        TModuleExplorerOptions::CleanFileExt(ext);
        if (!ext.isEmpty()) patterns << QStringLiteral("*.") + ext;
      }
  }
  const QString name = Language == lanPascal ? QStringLiteral("Pascal") : QStringLiteral("Source");
  return QStringLiteral("%1 source files|%2|").arg(name, patterns.join(u';')) + QStringLiteral("All Files|*.*");
}

int TKvReferenceForm::LastFilterIndex() { return GLastFilterIndex; }

void TKvReferenceForm::SetLastFilterIndex(int Value) { GLastFilterIndex = Value; }

void TKvReferenceForm::PrepareOpenDialog(QFileDialog& Dialog) const {
  Dialog.setOption(QFileDialog::DontUseNativeDialog);
  Dialog.setFileMode(QFileDialog::ExistingFile);
  // "Name|patterns|Name|patterns" as the dialog's name filters.
  const QStringList parts = OpenDialogFilter(FLanguage).split(u'|');
  QStringList filters;
  // Steps through name and pattern pairs. "Pascal source files|*.pas;*.dpr|All Files|*.*" splits
  // into four parts and gives "Pascal source files (*.pas *.dpr)" and "All Files (*.*)", the form
  // Qt expects.
  for (int i = 0; i + 1 < parts.size(); i += 2)
    filters << QStringLiteral("%1 (%2)").arg(parts[i], QString(parts[i + 1]).replace(u';', u' '));
  Dialog.setNameFilters(filters);
  // The range check is needed because SetLastFilterIndex takes any value and ImportClick stores -1
  // when the selected filter is not in the list.
  if (GLastFilterIndex >= 0 && GLastFilterIndex < filters.size()) Dialog.selectNameFilter(filters[GLastFilterIndex]);
}

void TKvReferenceForm::ImportClick() {
  QFileDialog dialog(this, QStringLiteral("Import"));
  PrepareOpenDialog(dialog);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  // Stored before the import, so the choice is remembered even when ImportFile throws. A cancelled
  // dialog leaves the old index.
  GLastFilterIndex = int(dialog.nameFilters().indexOf(dialog.selectedNameFilter()));
  ImportFile(dialog.selectedFiles().constFirst());
}

void TKvReferenceForm::ImportFile(const QString& FileName) {
  QTreeWidgetItem* node = SelectFile(FileName);
  if (!node) throw EKvToolsException(QStringLiteral("Unable to import %1").arg(FileName));
  // SelectFile has made the file's node current, so this takes the name as the provider knows it.
  // The entity path is cleared because it belonged to the file selected before.
  FFileName = SelectedFileName();
  FEntityPath.clear();
}

void TKvReferenceForm::Prepare(TSourceLanguageKind Language, const QString& FileName, const QString& EntityPath) {
  FLanguage = Language;
  // The filter changes below would each rebuild the tree through FilterChange; under the lock they
  // are gathered into the single BuildTree at the end. The lock is a counter, so every LockFilters
  // needs its UnlockFilters.
  LockFilters();
  FVisFilter->SetLanguage(TSourceLanguage::Instance(Language));
  FVisFilter->SetVisibilities(TSourceLanguage::Instance(Language)
                                  ? TSourceLanguage::Instance(Language)->SupportedVisibilities()
                                  : AllVisibilities);
  // Kinds are added to those already on, so the other member kinds keep their state.
  FMembersFilter->SetItems(FMembersFilter->Items() + TCodeItems{ckField, ckMethod, ckProperty, ckEvent, ckResClause});
  UnlockFilters();
  FFileName = FileName;
  FEntityPath = EntityPath;
  LockFilters();
  // scDefault is added after the language's own set has been applied, since that call replaces the
  // whole set.
  FVisFilter->SetVisibilities(FVisFilter->Visibilities() + TVisibilities{scDefault});
  FMembersFilter->SetItems(FMembersFilter->Items() + TCodeItems{ckMethod});
  UnlockFilters();
  BuildTree();
}

// FileName and EntityPath are the starting selection and change only on OK. The form must outlive
// exec, because the results are read from its tree afterwards.
bool TKvReferenceForm::Execute(TSourceLanguageKind Language, QString& FileName, QString& EntityPath) {
  std::unique_ptr<TKvReferenceForm> form(TBaseForm::Create<TKvReferenceForm>());
  form->Prepare(Language, FileName, EntityPath);
  if (form->exec() != mrOk) return false;
  FileName = form->SelectedFileName();
  EntityPath = form->SelectedPath();
  return true;
}

void TKvReferenceForm::FilterChange() {
  if (FFilterLock > 0) return;
  BuildTree();
}

void TKvReferenceForm::BuildTree() {
  // The node selected now is the one to select again.
  if (FileNodeOf(FTreeView->currentItem())) {
    FFileName = SelectedFileName();
    FEntityPath = SelectedPath();
  }
  // Clearing deletes the nodes, so the selection had to be read before this. When a file or entity
  // was current, it replaces the stored name and path; otherwise the stored ones are used.
  FTreeView->clear();
  for (TSourceFileProvider* provider : FileProviders()) {
    auto* root = new QTreeWidgetItem(FTreeView, QStringList{provider->GetCaption()});
    root->setData(0, RoleNodeType, int(ntRoot));
    // The node holds the provider's bare address, so a provider must not be destroyed while a tree
    // still shows its root.
    root->setData(0, RoleProvider, QVariant::fromValue(reinterpret_cast<quintptr>(provider)));
    // ckNone is also what SelectedKind gives for no selection, so CheckClose rejects both alike.
    root->setData(0, RoleKind, int(ckNone));
    // The root has no children yet; without a forced indicator the user could not expand it, and
    // expansion is what fills it.
    root->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    SetBold(root);
  }
  // Expanding emits itemExpanded, so a single root is filled at once.
  if (FTreeView->topLevelItemCount() == 1) FTreeView->topLevelItem(0)->setExpanded(true);
  if (!FFileName.isEmpty()) {
    // When the cache does not take the file, nothing is selected but FFileName stays for the next
    // rebuild.
    if (QTreeWidgetItem* file = SelectFile(FFileName)) SelectEntityPath(file, FEntityPath);
  }
}

void TKvReferenceForm::FillNode(QTreeWidgetItem* Node) {
  // Expansion, SelectFile and SelectEntityPath all come here, often for the same node; the mark
  // keeps children from being added twice.
  if (!Node || Node->data(0, RoleFilled).toBool()) return;
  Node->setData(0, RoleFilled, true);
  const int type = Node->data(0, RoleNodeType).toInt();
  if (type == ntRoot) {
    auto* provider = reinterpret_cast<TSourceFileProvider*>(Node->data(0, RoleProvider).value<quintptr>());
    TStringList files;
    provider->AssignFileData(files);
    std::vector<std::pair<QString, intptr_t>> sorted;
    for (int i = 0; i < files.Count(); ++i) sorted.emplace_back(files.Strings(i), reinterpret_cast<intptr_t>(files.Objects(i)));
    // Names are ordered without regard to case. The stable sort keeps the provider's order for
    // equal names, such as units of the same name in different folders.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto& A, const auto& B) { return QString::compare(A.first, B.first, Qt::CaseInsensitive) < 0; });
    for (const auto& [name, id] : sorted) {
      auto* file = new QTreeWidgetItem(Node, QStringList{name});
      file->setData(0, RoleNodeType, int(ntFile));
      file->setData(0, RoleID, QVariant::fromValue(qint64(id)));
      // A file node counts as a module, which lets CheckClose accept it as a selection.
      file->setData(0, RoleKind, int(ckModule));
      file->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
      if (KyxModelImages) file->setIcon(0, KyxModelImages->Icon(CodeItemModelImageIndex(ckModule)));
    }
  } else if (type == ntFile) {
    FillFileNode(Node);
  }
  // A source or file that yielded nothing loses its forced expansion indicator.
  if (Node->childCount() == 0) Node->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
}

// Goes from the node's ID to a path through the root's provider, then from the path to a parsed
// module in the cache. Each failed step leaves the node without children.
void TKvReferenceForm::FillFileNode(QTreeWidgetItem* Node) {
  TModuleCache* cache = ModuleCacheIfExists();
  QTreeWidgetItem* root = Node->parent();
  if (!cache || !root) return;
  auto* provider = reinterpret_cast<TSourceFileProvider*>(root->data(0, RoleProvider).value<quintptr>());
  const QString path = provider->GetFilePath(intptr_t(Node->data(0, RoleID).toLongLong()));
  if (path.isEmpty()) return;
  // Held until AddItems has finished walking the module. The nodes copy names and kinds and keep
  // no pointer to an item, so the tree stays usable once the lock is gone.
  TModuleCacheLock lock(cache);
  TModuleInfo* info = cache->ReferToModuleInfo(path);
  if (!info) return;
  const TModuleItem* module = cache->RefreshedModuleFromInfo(info);
  if (module) AddItems(Node, module);
}

// Namespaces pass whatever the filters say. Other items need their kind switched on in either kind
// filter, and members also need their visibility: with a visibility switched off, a method that
// has it disappears while a class that has it stays. scAutomated is exempt from the visibility
// test.
bool TKvReferenceForm::ItemPasses(const TCodeItem* Item) const {
  const TCodeItemKind kind = Item->Kind();
  if (kind == ckNameSpace) return true;
  if (!FClassifierFilter->Items().Contains(kind) && !FMembersFilter->Items().Contains(kind)) return false;
  if (!VisibilityFreeKinds.Contains(kind) && Item->Visibility() != scAutomated &&
      !FVisFilter->Visibilities().Contains(Item->Visibility()))
    return false;
  // A routine implementation with a declaration of its own stands there.
  if ((kind == ckProcedure || kind == ckMethodImpl) && Item->LinkedDeclaration() != nullptr) return false;
  return true;
}

void TKvReferenceForm::AddItems(QTreeWidgetItem* Parent, const TCodeItem* Container) {
  for (int i = 0; i < Container->ChildCount(); ++i) {
    const TCodeItem* item = Container->Children(i);
    if (GroupingKinds.Contains(item->Kind())) {
      // The same Parent is passed on, so a method inside a class's visibility section becomes a
      // direct child of the class. The path is then "TFoo::Bar" with no part for the section.
      AddItems(Parent, item);
      continue;
    }
    // A rejected item takes its whole subtree with it: with classes switched off, their methods
    // are not shown either.
    if (!ItemPasses(item)) continue;
    auto* node = new QTreeWidgetItem(Parent, QStringList{item->Name()});
    node->setData(0, RoleNodeType, int(ntEntity));
    node->setData(0, RoleKind, int(item->Kind()));
    if (KyxModelImages) node->setIcon(0, KyxModelImages->Icon(CodeItemModelImageIndex(item->Kind())));
    // Below a file the tree is built completely in one go, so entity nodes need no later filling.
    // An enum gets a node, but its children do not.
    if (ShownContainerKinds.Contains(item->Kind())) AddItems(node, item);
  }
}

QTreeWidgetItem* TKvReferenceForm::CacheRoot() const {
  for (int i = 0; i < FTreeView->topLevelItemCount(); ++i) {
    QTreeWidgetItem* root = FTreeView->topLevelItem(i);
    if (reinterpret_cast<TSourceFileProvider*>(root->data(0, RoleProvider).value<quintptr>()) == CacheProvider())
      return root;
  }
  return nullptr;
}

QTreeWidgetItem* TKvReferenceForm::SelectFile(const QString& FileName) {
  QTreeWidgetItem* root = CacheRoot();
  TModuleCache* cache = ModuleCacheIfExists();
  if (!root || !cache || FileName.isEmpty()) return nullptr;
  // Expanding fires itemExpanded only when the root was collapsed; the direct FillNode call covers
  // a root that is already open but unfilled.
  root->setExpanded(true);
  FillNode(root);
  int32_t id = -1;
  {
    // The lock covers only the cache work. The ID is copied out, and info is not used after the
    // block.
    TModuleCacheLock lock(cache);
    TModuleInfo* info = cache->ReferToModuleInfo(FileName);
    if (!info) return nullptr;
    cache->RefreshedModuleFromInfo(info);
    id = info->ID();
  }
  QTreeWidgetItem* node = nullptr;
  // Matched by ID and not by text, because files from different folders can share a name.
  for (int i = 0; i < root->childCount() && !node; ++i)
    if (root->child(i)->data(0, RoleID).toLongLong() == id) node = root->child(i);
  if (!node) {
    // The root was filled before the file entered the cache, so a new module has no node yet. It
    // is appended after the sorted ones and takes its sorted place at the next rebuild.
    node = new QTreeWidgetItem(root, QStringList{QFileInfo(FileName).fileName()});
    node->setData(0, RoleNodeType, int(ntFile));
    node->setData(0, RoleID, QVariant::fromValue(qint64(id)));
    node->setData(0, RoleKind, int(ckModule));
    node->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    if (KyxModelImages) node->setIcon(0, KyxModelImages->Icon(CodeItemModelImageIndex(ckModule)));
  }
  FTreeView->setCurrentItem(node);
  FTreeView->scrollToItem(node);
  return node;
}

// For "TFoo::Bar" the first pass finds TFoo and expands the file node, the second finds Bar and
// expands TFoo. If the filters hide Bar, TFoo is selected; an empty path selects the file node
// itself.
void TKvReferenceForm::SelectEntityPath(QTreeWidgetItem* FileNode, const QString& EntityPath) {
  if (!FileNode) return;
  const QStringList parts = EntityPath.split(QStringLiteral("::"), Qt::SkipEmptyParts);
  QTreeWidgetItem* node = FileNode;
  for (int p = 0; p < parts.size(); ++p) {
    // Children exist only after filling, and the search comes before the node is expanded.
    FillNode(node);
    QTreeWidgetItem* next = nullptr;
    for (int i = 0; i < node->childCount() && !next; ++i)
      if (SameText(node->child(i)->text(0), parts[p].trimmed())) next = node->child(i);
    // Names are compared without regard to case and the first match wins, so overloads of one name
    // all lead to the first of them.
    if (!next) break;
    node->setExpanded(true);
    node = next;
  }
  FTreeView->setCurrentItem(node);
  FTreeView->scrollToItem(node);
}

// Gives the node itself when it is a file, and nullptr for a root or no selection, since the climb
// then runs out of parents.
QTreeWidgetItem* TKvReferenceForm::FileNodeOf(QTreeWidgetItem* Node) const {
  while (Node && Node->data(0, RoleNodeType).toInt() != ntFile) Node = Node->parent();
  return Node;
}

// Climbs from the selected entity and stops at the file node, putting each name in front. A
// selected file or root therefore gives an empty path.
QString TKvReferenceForm::SelectedPath() const {
  QStringList parts;
  for (QTreeWidgetItem* node = FTreeView->currentItem(); node && node->data(0, RoleNodeType).toInt() == ntEntity;
       node = node->parent())
    parts.prepend(node->text(0));
  return parts.join(QStringLiteral("::"));
}

TCodeItemKind TKvReferenceForm::SelectedKind() const {
  const QTreeWidgetItem* node = FTreeView->currentItem();
  return node ? TCodeItemKind(node->data(0, RoleKind).toInt()) : ckNone;
}

QString TKvReferenceForm::SelectedFileName() const {
  QTreeWidgetItem* file = FileNodeOf(FTreeView->currentItem());
  if (!file || !file->parent()) return QString();
  auto* provider = reinterpret_cast<TSourceFileProvider*>(file->parent()->data(0, RoleProvider).value<quintptr>());
  // The name is asked of the provider anew, so it is empty when the provider no longer knows the
  // ID.
  return provider ? provider->GetFilePath(intptr_t(file->data(0, RoleID).toLongLong())) : QString();
}

void TKvReferenceForm::CheckClose() {
  // A file node passes, as its kind is ckModule; the entity path of such a selection is empty.
  if (SelectedKind() == ckNone) throw EKyxException(SNoEntitySelected.toString());
}

bool TKvReferenceForm::eventFilter(QObject* Watched, QEvent* Event) {
  if (Watched == FTreeView && Event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(Event)->key();
    if (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) {
      done(mrOk);
      // The key is consumed, so the tree does not also act on it.
      return true;
    }
  }
  return TWizardDialog::eventFilter(Watched, Event);
}

QString SelectDocEntity(TDocMacroResolver& Resolver) {
  QString fileName;
  QString location;
  // A macro that does not resolve counts as empty, whatever the resolver left in the variable.
  if (!Resolver.ResolveMacro(QStringLiteral("modulename"), fileName)) fileName.clear();
  if (!Resolver.ResolveMacro(QStringLiteral("location"), location)) location.clear();
  // A location of "TFoo.Bar" enters the dialog as "TFoo::Bar" and comes back with dots. Only the
  // entity path is returned: choosing a file without an entity gives an empty string, which
  // differs from a cancel, as that throws.
  QString path = QString(location).replace(u'.', QStringLiteral("::"));
  if (!TKvReferenceForm::Execute(Resolver.Language(), fileName, path)) throw EAbort();
  return path.replace(QStringLiteral("::"), QStringLiteral("."));
}

}  // namespace kyx
