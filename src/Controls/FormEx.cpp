#include "Controls/FormEx.h"

#include "Platform/Rtl/Classes.h"
#include "Platform/Vcl/ActnList.h"
#include "Platform/Vcl/ImgList.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QUrl>
#include <QWindow>

#include <algorithm>
#include <vector>

namespace kyx {

namespace {

constexpr char KAutoSelectProperty[] = "kyxAutoSelect";

std::vector<TCustomFormClass>& UncheckedFormClasses() {
  static std::vector<TCustomFormClass> classes;
  return classes;
}

TFormExAssertionFailedProc& AssertionFailedProc() {
  static TFormExAssertionFailedProc proc;
  return proc;
}

// Whether an object is a window of its own (a form or any other top-level widget): what it
// holds is not the form's.
bool IsOtherWindow(const QObject* Object) {
  const auto* widget = qobject_cast<const QWidget*>(Object);
  return widget && widget->isWindow();
}

// The action lists below Parent, into frames and other components, not into other windows.
bool ActionListsTakeShortCut(QObject* Parent, TShortCut ShortCut) {
  for (QObject* child : Parent->children()) {
    if (auto* list = qobject_cast<TActionList*>(child)) {
      if (list->IsShortCut(ShortCut)) return true;
    } else if (!IsOtherWindow(child) && ActionListsTakeShortCut(child, ShortCut)) {
      return true;
    }
  }
  return false;
}

// The menu bar of the form (not of a frame or another window).
QMenuBar* FindMainMenu(QObject* Parent) {
  for (QObject* child : Parent->children()) {
    if (auto* bar = qobject_cast<QMenuBar*>(child)) return bar;
    if (IsOtherWindow(child)) continue;
    if (QMenuBar* bar = FindMainMenu(child)) return bar;
  }
  return nullptr;
}

// Triggers the first enabled action of the menus whose shortcut is Key.
bool MenuTakesKey(const QList<QAction*>& Actions, const QKeySequence& Key) {
  for (QAction* action : Actions) {
    if (QMenu* menu = action->menu()) {
      if (MenuTakesKey(menu->actions(), Key)) return true;
    } else if (!action->isSeparator() && action->shortcut() == Key) {
      if (!action->isEnabled()) return false;
      action->trigger();
      return true;
    }
  }
  return false;
}

}  // namespace

// Offers every key to the form of the focused widget before the widget and Qt's own
// shortcuts see it, as forms take their shortcuts first. A key the form takes is swallowed.
class TFormExShortCutFilter : public QObject {
public:
  using QObject::QObject;

  static void Install() {
    QPointer<TFormExShortCutFilter>& filter = Instance();
    if (filter || !qApp) return;
    filter = new TFormExShortCutFilter(qApp);
    qApp->installEventFilter(filter);
  }
  // Takes the filter out of the application and frees it.
  static void Remove() {
    QPointer<TFormExShortCutFilter>& filter = Instance();
    if (!filter) return;
    if (qApp) qApp->removeEventFilter(filter);
    delete filter.data();
  }
  static bool Installed() { return !Instance().isNull(); }

protected:
  static QPointer<TFormExShortCutFilter>& Instance() {
    static QPointer<TFormExShortCutFilter> filter;
    return filter;
  }

  bool eventFilter(QObject* Watched, QEvent* Event) override {
    const QEvent::Type type = Event->type();
    if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress) return false;
    auto* widget = qobject_cast<QWidget*>(Watched);
    if (!widget) return false;
    auto* key = static_cast<QKeyEvent*>(Event);
    if (type == QEvent::KeyPress) {
      // The key press that follows a key the form took.
      if (FSwallowKey == 0 || FSwallowFocus != Watched) return false;
      const bool same = key->key() == FSwallowKey && key->modifiers() == FSwallowModifiers;
      FSwallowKey = 0;
      FSwallowFocus = nullptr;
      return same;
    }
    // Only where the override starts: at the focus object of the widget's window.
    QWidget* window = widget->window();
    QWindow* handle = window->windowHandle();
    if (!handle || handle->focusObject() != Watched) return false;
    auto* form = qobject_cast<TFormEx*>(window);
    if (!form) return false;
    const TShortCut shortCut = KeyEventToShortCut(*key);
    if (shortCut == 0) return false;
    bool taken = false;
    CallGuarded([&] { taken = form->IsShortCut(shortCut); });
    if (!taken) return false;
    key->accept();
    FSwallowKey = key->key();
    FSwallowModifiers = key->modifiers();
    FSwallowFocus = Watched;
    return true;
  }

private:
  int FSwallowKey = 0;
  Qt::KeyboardModifiers FSwallowModifiers;
  QPointer<QObject> FSwallowFocus;
};

TFormEx::TFormEx(QWidget* AOwner, Qt::WindowFlags Flags) : TBaseForm(AOwner, Flags) { TFormExShortCutFilter::Install(); }

bool FormExShortCutFilterInstalled() { return TFormExShortCutFilter::Installed(); }

void FinalizeFormEx() { TFormExShortCutFilter::Remove(); }

TFormEx::~TFormEx() = default;

void TFormEx::SetAcceptFiles(bool Value) {
  FAcceptFiles = Value;
  setAcceptDrops(Value);
}

void TFormEx::setVisible(bool Visible) {
  if (Visible && !isVisible() && isWindow() && FPopupMode != pmNone) {
    QWidget* parent = FPopupParent;
    if (FPopupMode == pmAuto) {
      parent = QApplication::activeWindow();
      if (!parent || parent == this) parent = Application().MainForm();
    }
    if (parent) parent = parent->window();
    if (parent && parent != this) {
      create();
      if (QWindow* handle = windowHandle(); handle && parent->windowHandle() && handle != parent->windowHandle())
        handle->setTransientParent(parent->windowHandle());
    }
  }
  // A dialog being shown tells its focus widget that it was tabbed into, and a line edit
  // selects its text then. Showing selects only through AutoSelectActiveControl here, from
  // the second showing on: what the edit had selected before is put back otherwise.
  QLineEdit* edit = nullptr;
  int selectionStart = -1;
  int selectionLength = 0;
  int cursor = 0;
  if (Visible && !isVisible()) {
    edit = ActiveLineEdit();
    if (edit) {
      selectionStart = edit->selectionStart();
      selectionLength = edit->selectionLength();
      cursor = edit->cursorPosition();
    }
  }
  FAutoSelected = false;
  TBaseForm::setVisible(Visible);
  if (edit && !FAutoSelected) {
    if (selectionStart >= 0) edit->setSelection(selectionStart, selectionLength);
    else {
      edit->deselect();
      edit->setCursorPosition(cursor);
    }
  }
}

QLineEdit* TFormEx::ActiveLineEdit() const {
  QWidget* active = focusWidget();
  if (!active) return nullptr;
  if (auto* combo = qobject_cast<QComboBox*>(active)) return combo->isEditable() ? combo->lineEdit() : nullptr;
  return qobject_cast<QLineEdit*>(active);
}

void TFormEx::DoShow() {
  TBaseForm::DoShow();
  if (FShowBefore) AutoSelectActiveControl();
  FShowBefore = true;
}

void TFormEx::AutoSelectActiveControl() {
  QWidget* active = focusWidget();
  if (!active) return;
  auto* combo = qobject_cast<QComboBox*>(active);
  if (!combo && active->parentWidget()) combo = qobject_cast<QComboBox*>(active->parentWidget());
  if (combo) {
    if (combo->isEditable() && combo->lineEdit()) {
      combo->lineEdit()->selectAll();
      FAutoSelected = true;
    }
    return;
  }
  if (auto* edit = qobject_cast<QLineEdit*>(active); edit && EditAutoSelect(edit)) {
    AutoSelectAll(edit);
    FAutoSelected = true;
  }
}

bool TFormEx::IsShortCut(TShortCut ShortCut) {
  if (OnShortCut) {
    bool handled = false;
    OnShortCut(ShortCut, handled);
    if (handled) return true;
  }
  if (QMenuBar* menu = FindMainMenu(this); menu && MenuTakesKey(menu->actions(), ShortCutToKeySequence(ShortCut)))
    return true;
  return ActionListsTakeShortCut(this, ShortCut);
}

void TFormEx::FilesDropped(TStrings*, int, int, bool&) {}

namespace {

// The local files among the URLs of a drop, whole.
QStringList DroppedFiles(const QMimeData* Data) {
  QStringList files;
  if (!Data || !Data->hasUrls()) return files;
  for (const QUrl& url : Data->urls())
    if (url.isLocalFile()) files.append(url.toLocalFile());
  return files;
}

}  // namespace

void TFormEx::dragEnterEvent(QDragEnterEvent* Event) {
  if (FAcceptFiles && !DroppedFiles(Event->mimeData()).isEmpty()) Event->acceptProposedAction();
  else Event->ignore();
}

void TFormEx::dragMoveEvent(QDragMoveEvent* Event) {
  if (FAcceptFiles && !DroppedFiles(Event->mimeData()).isEmpty()) Event->acceptProposedAction();
  else Event->ignore();
}

void TFormEx::dropEvent(QDropEvent* Event) {
  const QStringList names = DroppedFiles(Event->mimeData());
  if (!FAcceptFiles || names.isEmpty()) {
    Event->ignore();
    return;
  }
  TStringList files;
  for (const QString& name : names) files.Add(name);
  const QPoint point = Event->position().toPoint();
  bool handled = false;
  CallGuarded([&] { FilesDropped(&files, point.x(), point.y(), handled); });
  if (handled) {
    Event->acceptProposedAction();
    return;
  }
  // Unhandled: the application's main window gets the drop.
  QWidget* mainForm = Application().MainForm();
  if (!mainForm || mainForm->window() == this) {
    Event->ignore();
    return;
  }
  QDropEvent forwarded(QPointF(mainForm->mapFromGlobal(mapToGlobal(point))), Event->possibleActions(),
                       Event->mimeData(), Event->buttons(), Event->modifiers());
  // Straight to the window, as the drop message was sent on: a main window takes it whether
  // or not it takes drags itself.
  forwarded.ignore();
  static_cast<QObject*>(mainForm)->event(&forwarded);
  Event->setDropAction(forwarded.dropAction());
  Event->setAccepted(forwarded.isAccepted());
}

void TFormEx::RegisterUncheckedFormClass(TCustomFormClass FormClass) {
  if (!FormClass) return;
  auto& classes = UncheckedFormClasses();
  if (std::find(classes.begin(), classes.end(), FormClass) == classes.end()) classes.push_back(FormClass);
}

void TFormEx::UnregisterUncheckedFormClass(TCustomFormClass FormClass) {
  auto& classes = UncheckedFormClasses();
  classes.erase(std::remove(classes.begin(), classes.end(), FormClass), classes.end());
}

bool TFormEx::HasUncheckedFormClass(TCustomFormClass FormClass) {
  const auto& classes = UncheckedFormClasses();
  return FormClass && std::find(classes.begin(), classes.end(), FormClass) != classes.end();
}

bool TFormEx::IsUncheckedFormClass(const QObject* Form) {
  if (!Form) return false;
  const auto& classes = UncheckedFormClasses();
  return std::any_of(classes.begin(), classes.end(),
                     [Form](TCustomFormClass C) { return InheritsFromClass(Form->metaObject(), C); });
}

bool EditAutoSelect(const QLineEdit* Edit) {
  const QVariant value = Edit ? Edit->property(KAutoSelectProperty) : QVariant();
  return !value.isValid() || value.toBool();
}

void SetEditAutoSelect(QLineEdit* Edit, bool Value) {
  if (Edit) Edit->setProperty(KAutoSelectProperty, Value);
}

void AutoSelectAll(QLineEdit* Edit) {
  if (Edit && EditAutoSelect(Edit)) Edit->selectAll();
}

void FormExAssertionFailed(QWidget* Form, const QString& Msg) {
  if (const TFormExAssertionFailedProc& proc = AssertionFailedProc()) {
    proc(Form, Msg);
    return;
  }
#ifndef NDEBUG
  qWarning("Form design rule: %s: %s", Form ? Form->metaObject()->className() : "(no form)", qPrintable(Msg));
#endif
}

TFormExAssertionFailedProc SetFormExAssertionFailedProc(TFormExAssertionFailedProc Proc) {
  return std::exchange(AssertionFailedProc(), std::move(Proc));
}

}  // namespace kyx
