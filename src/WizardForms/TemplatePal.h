// The class templates' side of the user interface: the repository the explorer and the editor
// ask for template menus and registrations, the builder of those menus, its template items and
// the templates' images.
#pragma once

#include "Common/Kyx.Common.Types.h"
#include "Platform/Rtl/Classes.h"
#include "World/DataTyp.h"

#include <QPoint>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class QAction;
class QIcon;
class QMenu;

namespace kyx {

class TCustomImageList;


using TTemplateFileEvent = std::function<void(const QString& FileName)>;

// One template of a menu: Click applies, opens or unregisters it by the mode.
class TClassTemplateItem {
public:
  TClassTemplateItem(TClassTemplateMode AMode, const QString& AFileName, const QString& ATemplate,
                     const QString& ACaption, int AImageIndex);

  // ctmApply: OnApply when given, else the repository's ApplyTemplate with the file;
  // ctmOpen: the repository's OpenTemplate; ctmUnregister: the template's value goes.
  void Click() const;

  TClassTemplateMode Mode() const { return FMode; }
  const QString& FileName() const { return FFileName; }
  const QString& Template() const { return FTemplate; }
  // The caption, also the hint.
  const QString& Caption() const { return FCaption; }
  int ImageIndex() const { return FImageIndex; }
  void SetOnApply(TTemplateFileEvent Value) { FOnApply = std::move(Value); }

private:
  TClassTemplateMode FMode;
  QString FFileName;
  QString FTemplate;
  QString FCaption;
  int FImageIndex;
  TTemplateFileEvent FOnApply;
};

// A palette page of the menu and its templates.
struct TClassTemplatePage {
  QString Caption;
  std::vector<TClassTemplateItem> Items;
};

// The menu of the templates: its pages in order of first use, or, when all templates are on one
// page, those templates without the page level (Pages empty then).
struct TClassTemplateMenu {
  std::vector<TClassTemplatePage> Pages;
  std::vector<TClassTemplateItem> Items;
  bool IsEmpty() const { return Pages.empty() && Items.empty(); }
};

// The template item of each action of a menu.
using TTemplateMenuActions = std::map<const QAction*, const TClassTemplateItem*>;

// Builds the template menu of a language from the registry, anew on every request.
class TTemplatePopupBuilder : public TObject {
public:
  // Root nullptr: the builder makes a pop-up menu of its own (Popup).
  TTemplatePopupBuilder(QMenu* ARoot, TClassTemplateMode AMode, TSourceLanguageKind ALanguage);
  ~TTemplatePopupBuilder() override;

  // The menu model: every registered template whose data can be read and whose file fits the
  // language, under its page ("Templates" for an empty one), captioned "Apply %s template",
  // "Open %s template" or "Unregister %s template" with its name (the file's name for an empty
  // one). OnApply, when given, is what choosing a template in apply mode does.
  TClassTemplateMenu BuildModel(const TTemplateFileEvent& OnApply = {}) const;
  // Clears the root (or the own pop-up) and fills it with the model: pages as sub-menus,
  // templates as actions with their images, captions and hints; choosing one clicks it.
  // Returns the menu filled.
  QMenu* Build(const TTemplateFileEvent& OnApply = {});

  QMenu* MenuRoot() const { return FMenuRoot; }
  TClassTemplateMode Mode() const { return FMode; }
  TSourceLanguageKind Language() const { return FLanguage; }
  // The own pop-up (nullptr with a root).
  QMenu* Popup() const { return FPopup.get(); }

  // Fills Menu with the model (after clearing it). With Actions, choosing an action does nothing
  // by itself: Actions tells the item of each action instead.
  static void FillMenu(QMenu& Menu, const TClassTemplateMenu& Model, TTemplateMenuActions* Actions = nullptr);

private:
  TSourceLanguageKind FLanguage;
  QMenu* FMenuRoot;
  TClassTemplateMode FMode;
  std::unique_ptr<QMenu> FPopup;
};

// The template pictures of the images data module.
class TTemplateImages : public TObject {
public:
  // The template image list; nullptr without the images data module.
  TCustomImageList* Images() const;
  // The index of the picture named after the file (without folder and extension); when there is
  // none, the file's ".png" counterpart (with the PNGs beside it whose names start with the
  // template's name) is added under that name first. Without a picture of its own: the default
  // template picture; -1 without the images data module.
  int ImageIndex(const QString& FileName) const;
  // The picture of an index; a null icon out of range.
  QIcon Icon(int Index) const;
};

// The one images object, made on first use.
TTemplateImages& TemplateImages();

// The templates as the explorer and the editor see them; it answers the registry's questions
// on the message bus while it lives (information and confirmation boxes).
class TCreateTemplateDialog;

class TClassTemplateRepository : public TObject {
public:
  TClassTemplateRepository();
  ~TClassTemplateRepository() override;

  // Fills Root (required) with the templates of the language in the mode.
  void BuildClassTemplateMenu(QMenu* Root, TClassTemplateMode Mode, TSourceLanguageKind Language,
                              const TTemplateFileEvent& OnApply = {});
  // The apply menu of the language as a pop-up at the screen position (nothing when no
  // template fits); the chosen template is applied (with OnApply when given) once the menu
  // closed, before this returns.
  void ShowClassTemplatePopup(TSourceLanguageKind Language, const QPoint& ScreenPos,
                              const TTemplateFileEvent& OnApply = {});
  // The registration dialog with the language and the known pages (in the shared templates
  // folder when no folder is preset); confirmed with "Add to Palette" ticked, the chosen file
  // is registered with the entered name and page.
  void RegisterClassTemplate(TSourceLanguageKind Language);
  // The registration dialog set up as there (language, known pages, the shared templates
  // folder when none is preset) and run; True when the user confirmed.
  static bool ExecuteTemplateDialog(TCreateTemplateDialog& Dialog, TSourceLanguageKind Language);
  void ApplyTemplate(const QString& FileName);
  void OpenTemplate(const QString& FileName);

  TTemplateFileEvent OnApplyTemplate;
  TTemplateFileEvent OnOpenTemplate;
};

// The repository from the start-up to the shut-down; nullptr outside.
TClassTemplateRepository* ClassTemplateRepository();
void InitializeTemplatePal();
void FinalizeTemplatePal();

// What runs the registration dialog; the default shows it modally. Tests put a script here.
class TCreateTemplateDialog;
using TCreateTemplateDialogProc = std::function<bool(TCreateTemplateDialog& Dialog)>;
extern TCreateTemplateDialogProc CreateTemplateDialogProc;

}  // namespace kyx
