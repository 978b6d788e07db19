/*
 * Builds menus of the registered class templates and carries out the choice made in them.
 * TTemplatePopupBuilder reads the registry into a model of pages and items, and FillMenu turns
 * that model into actions. An action either clicks its item itself or is looked up by the caller
 * in an action map. Clicking leads to the repository's OnApplyTemplate or OnOpenTemplate handler,
 * to a handler given for the menu, or to the registry for removal. The repository lives from
 * InitializeTemplatePal to FinalizeTemplatePal, while the images object is made on first use.
 */
#include "WizardForms/TemplatePal.h"

#include "Common/Kyx.TemplateImages.h"
#include "Platform/Rtl/SysUtils.h"
#include "Platform/Vcl/Dialogs.h"
#include "Platform/Vcl/ImgList.h"
#include "WizardForms/CreateTemplateFrm.h"
#include "Wizards/CTemplateReg.h"
#include "World/FileUtil.h"
#include "World/KvPaths.h"
#include "World/AppExceptions.h"
#include "World/Kyx.Messaging.h"

#include <QAction>
#include <QIcon>
#include <QMenu>

namespace kyx {

namespace {

constexpr int kTemplateSettingsVersion = 15;

const QString SDefaultPage = QStringLiteral("Templates");
const QString SApplyTemplate = QStringLiteral("Apply %s template");
const QString SOpenTemplate = QStringLiteral("Open %s template");
const QString SUnregisterTemplate = QStringLiteral("Unregister %s template");

std::unique_ptr<TClassTemplateRepository> GRepository;
std::unique_ptr<TTemplateImages> GImages;

const QString& CaptionFormat(TClassTemplateMode Mode) {
  switch (Mode) {
    case ctmOpen:
      return SOpenTemplate;
    case ctmUnregister:
      return SUnregisterTemplate;
    case ctmApply:
      break;
  }
  return SApplyTemplate;
}

void AddItemActions(QMenu& Menu, const std::vector<TClassTemplateItem>& Items, TTemplateMenuActions* Actions) {
  const TTemplateImages& images = TemplateImages();
  for (const TClassTemplateItem& item : Items) {
    QAction* action = Menu.addAction(images.Icon(item.ImageIndex()), item.Caption());
    action->setToolTip(item.Caption());
    action->setStatusTip(item.Caption());
    // The map stores pointers into Items, so the model must outlive it and stay unchanged. Without
    // a map the slot captures a copy of the item, and the menu can outlive the model.
    if (Actions)
      (*Actions)[action] = &item;
    else
      QObject::connect(action, &QAction::triggered, action, GuardedSlot([item] { item.Click(); }));
  }
}

}  // namespace

TCreateTemplateDialogProc CreateTemplateDialogProc = [](TCreateTemplateDialog& Dialog) { return Dialog.Execute(); };

// --- TClassTemplateItem --------------------------------------------------------------------------

TClassTemplateItem::TClassTemplateItem(TClassTemplateMode AMode, const QString& AFileName, const QString& ATemplate,
                                       const QString& ACaption, int AImageIndex)
    : FMode(AMode), FFileName(AFileName), FTemplate(ATemplate), FCaption(ACaption), FImageIndex(AImageIndex) {}

void TClassTemplateItem::Click() const {
  switch (FMode) {
    case ctmApply:
      if (FOnApply)
        FOnApply(FFileName);
      else if (TClassTemplateRepository* repository = ClassTemplateRepository())
        repository->ApplyTemplate(FFileName);
      break;
    case ctmOpen:
      if (TClassTemplateRepository* repository = ClassTemplateRepository()) repository->OpenTemplate(FFileName);
      break;
    case ctmUnregister:
      // Removal goes by the registered name, not by the file or the caption.
      CodeTemplateRegistry().UnregisterCodeTemplate(FTemplate);
      break;
  }
}

// --- TTemplatePopupBuilder -------------------------------------------------------------------------

TTemplatePopupBuilder::TTemplatePopupBuilder(QMenu* ARoot, TClassTemplateMode AMode, TSourceLanguageKind ALanguage)
    : FLanguage(ALanguage), FMenuRoot(ARoot), FMode(AMode) {
  // A pop-up made here belongs to the builder, so the menu that Build returns without a root is
  // valid just as long as the builder lives.
  if (!FMenuRoot) FPopup = std::make_unique<QMenu>();
}

TTemplatePopupBuilder::~TTemplatePopupBuilder() = default;

TClassTemplateMenu TTemplatePopupBuilder::BuildModel(const TTemplateFileEvent& OnApply) const {
  TClassTemplateMenu menu;
  TCodeTemplateRegistry& registry = CodeTemplateRegistry();
  TStringList names;
  registry.GetRegisteredCodeTemplates(names);
  for (int i = 0; i < names.Count(); ++i) {
    const QString name = names.Get(i);
    QString fileName, page;
    if (!registry.GetCodeTemplateData(name, fileName, page)) continue;
    if (!TCodeTemplateRegistry::IsTemplateForSourceLanguage(fileName, FLanguage)) continue;
    if (page.isEmpty()) page = SDefaultPage;
    // Trimming affects the caption alone: " List " shows as "Apply List template", while the item
    // keeps the untrimmed name under which the registry knows it.
    QString caption = name.trimmed();
    if (caption.isEmpty()) caption = JustFileName(fileName);
    // Page names are compared without case, so "Forms" and "forms" share one page, captioned as it
    // was first met.
    auto found = std::find_if(menu.Pages.begin(), menu.Pages.end(), [&page](const TClassTemplatePage& P) {
      return P.Caption.compare(page, Qt::CaseInsensitive) == 0;
    });
    // Inserting can move the vector's elements, so the iterator is taken anew from insert.
    if (found == menu.Pages.end()) found = menu.Pages.insert(menu.Pages.end(), TClassTemplatePage{page, {}});
    TClassTemplateItem item(FMode, fileName, name, Format(CaptionFormat(FMode), {caption}),
                            TemplateImages().ImageIndex(fileName));
    if (FMode == ctmApply) item.SetOnApply(OnApply);
    found->Items.push_back(std::move(item));
  }
  // Three templates that are all on "Forms" end up as three direct items with no pages. The items
  // are moved out before clear() destroys their page.
  if (menu.Pages.size() == 1) {
    menu.Items = std::move(menu.Pages.front().Items);
    menu.Pages.clear();
  }
  return menu;
}

void TTemplatePopupBuilder::FillMenu(QMenu& Menu, const TClassTemplateMenu& Model, TTemplateMenuActions* Actions) {
  Menu.clear();
  Menu.setToolTipsVisible(true);
  for (const TClassTemplatePage& page : Model.Pages) AddItemActions(*Menu.addMenu(page.Caption), page.Items, Actions);
  AddItemActions(Menu, Model.Items, Actions);
}

QMenu* TTemplatePopupBuilder::Build(const TTemplateFileEvent& OnApply) {
  QMenu* menu = FMenuRoot ? FMenuRoot : FPopup.get();
  // The model is a temporary that ends with this statement, so no action map is asked for and the
  // actions keep their own copies.
  FillMenu(*menu, BuildModel(OnApply));
  return menu;
}

// --- TTemplateImages -----------------------------------------------------------------------------

TCustomImageList* TTemplateImages::Images() const {
  IKyxTemplateImageSource* source = TemplateImageSource();
  return source ? source->GetTemplateImages() : nullptr;
}

int TTemplateImages::ImageIndex(const QString& FileName) const {
  IKyxTemplateImageSource* source = TemplateImageSource();
  if (!source) return -1;
  const QString name = JustFileName(FileName);
  if (name.isEmpty()) return source->DefaultTemplateImageIndex();
  // For a file List with no picture of that name, the PNG beside it is loaded under "List" and
  // looked up again; later calls then succeed at this first lookup. If the load adds nothing, the
  // index stays negative and the default picture is used.
  int index = source->TemplateImageIndex(name);
  if (index < 0) {
    const QString picture = ChangeFileExt(FileName, QStringLiteral(".png"));
    if (FileExists(picture)) {
      source->LoadTemplateImage(name, picture);
      index = source->TemplateImageIndex(name);
    }
  }
  return index >= 0 ? index : source->DefaultTemplateImageIndex();
}

QIcon TTemplateImages::Icon(int Index) const {
  TCustomImageList* images = Images();
  // The range check also covers the -1 that ImageIndex returns without an image source, which
  // leaves the action without a picture.
  return images && Index >= 0 && Index < images->Count() ? images->Icon(Index) : QIcon();
}

TTemplateImages& TemplateImages() {
  if (!GImages) GImages = std::make_unique<TTemplateImages>();
  return *GImages;
}

// --- TClassTemplateRepository ----------------------------------------------------------------------

TClassTemplateRepository::TClassTemplateRepository() {
  // The handler captures this, so the destructor has to take it out of the registry again.
  CodeTemplateRegistry().SetOnInteract([this](const QString& Msg, TCodeTemplateInteraction Kind, bool& Cancelled) {
    TQuestion question;
    question.DlgType = mtInformation;
    question.Buttons = Kind == intConfirmation ? TMsgDlgButtons{mbOK, mbCancel} : TMsgDlgButtons{mbOK};
    question.DefaultButton = mbOK;
    // Anything but OK counts as cancelled, including closing a box that has OK as its single
    // button.
    Cancelled = TQuestionDialogMessage::Execute(this, Msg, question).ModalResult != mrOk;
  });
}

TClassTemplateRepository::~TClassTemplateRepository() { CodeTemplateRegistry().SetOnInteract({}); }

void TClassTemplateRepository::BuildClassTemplateMenu(QMenu* Root, TClassTemplateMode Mode,
                                                      TSourceLanguageKind Language, const TTemplateFileEvent& OnApply) {
  // With a null root the builder would fill a pop-up of its own, which would vanish with the
  // temporary builder below.
  KYX_ASSERT(Root, "BuildClassTemplateMenu needs a root menu");
  TTemplatePopupBuilder(Root, Mode, Language).Build(OnApply);
}

void TClassTemplateRepository::ShowClassTemplatePopup(TSourceLanguageKind Language, const QPoint& ScreenPos,
                                                      const TTemplateFileEvent& OnApply) {
  TTemplatePopupBuilder builder(nullptr, ctmApply, Language);
  const TClassTemplateMenu model = builder.BuildModel(OnApply);
  if (model.IsEmpty()) return;
  QMenu* popup = builder.Popup();
  popup->setObjectName(QStringLiteral("ClassTemplatePopup"));
  // The actions point into the local model, which therefore has to stay alive until the chosen
  // item has been clicked.
  TTemplateMenuActions actions;
  TTemplatePopupBuilder::FillMenu(*popup, model, &actions);
  // The chosen template is applied here, after the menu closed, so that its errors reach the
  // command that showed the menu.
  const auto chosen = actions.find(popup->exec(ScreenPos));
  if (chosen != actions.end()) chosen->second->Click();
}

bool TClassTemplateRepository::ExecuteTemplateDialog(TCreateTemplateDialog& Dialog, TSourceLanguageKind Language) {
  // The dialog needs a definite language, so an undefined one becomes Pascal.
  Dialog.SetLanguage(Language == lanUndefined ? lanPascal : Language);
  TStringList pages;
  CodeTemplateRegistry().GetCodeTemplatePages(pages);
  for (int i = 0; i < pages.Count(); ++i)
    if (!pages.Get(i).isEmpty()) Dialog.Pages().Add(pages.Get(i));
  if (Dialog.InitialDir().isEmpty()) Dialog.SetInitialDir(GetCorvaneTemplatesDir(kTemplateSettingsVersion));
  // An empty procedure gives the same answer as a cancelled dialog.
  return CreateTemplateDialogProc && CreateTemplateDialogProc(Dialog);
}

void TClassTemplateRepository::RegisterClassTemplate(TSourceLanguageKind Language) {
  TCreateTemplateDialog dialog;
  // Confirming with Install off registers nothing.
  if (!ExecuteTemplateDialog(dialog, Language) || !dialog.Install()) return;
  CodeTemplateRegistry().RegisterCodeTemplate(dialog.FileName(), dialog.TemplateName(), dialog.PalettePage());
}

void TClassTemplateRepository::ApplyTemplate(const QString& FileName) {
  // Without a handler assigned, applying does nothing; OpenTemplate follows the same rule.
  if (OnApplyTemplate) OnApplyTemplate(FileName);
}

void TClassTemplateRepository::OpenTemplate(const QString& FileName) {
  if (OnOpenTemplate) OnOpenTemplate(FileName);
}

TClassTemplateRepository* ClassTemplateRepository() { return GRepository.get(); }

void InitializeTemplatePal() {
  // A repeated call keeps the existing repository, and with it the handlers already assigned to
  // it.
  if (!GRepository) GRepository = std::make_unique<TClassTemplateRepository>();
}

void FinalizeTemplatePal() {
  // Destroying the repository also removes its question handler from the registry.
  GRepository.reset();
  GImages.reset();
}

}  // namespace kyx
