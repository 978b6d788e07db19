/*
 * Runs an options page for the difference viewer: line colours and font styles on one side, the
 * settings of the line comparison on the other. Colour edits go to private copies of the viewer's
 * attributes, which the list delegate paints as a live preview, and reach the shared viewer
 * properties only in ApplySettings. The comparison settings have no copy; they are read from and
 * written to the engine found in an open window. Initialize has to run before an element can be
 * shown, because it fills the copies and builds the colour buttons. A shared updating flag
 * separates the page filling its controls from the user changing them.
 */
#include "KvTarvo/DiffOpFrm.h"

#include "Controls/KvHintImages.h"
#include "Controls/Kyx.Spin.h"
#include "Diff/StrDiff.h"
#include "KvTarvo/ColorBtns.h"
#include "KvTarvo/KvDiffViewers.h"
#include "KvTarvo/Tarvo.Images.DM.h"
#include "Options/Kyx.Options.Form.h"
#include "Platform/Rtl/SysUtils.h"
#include "Platform/Vcl/ImgList.h"
#include "World/AppExceptions.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace kyx {

namespace {
// The first engine among Parent's descendants, each child before its own children.
TStringsDifference* FirstEngineBelow(const QObject* Parent) {
  // The walk goes depth first and covers plain QObject children as well as widgets, so the engine
  // is found however deeply a window nests it.
  for (QObject* child : Parent->children()) {
    if (auto* engine = qobject_cast<TStringsDifference*>(child)) return engine;
    if (TStringsDifference* engine = FirstEngineBelow(child)) return engine;
  }
  return nullptr;
}
}  // namespace

// Hidden top-level windows are searched too, so the owning window need not be visible. Callers use
// the result without testing for null, so finding no engine has to end in the assertion rather
// than in a null result. No pointer is kept between calls, which lets the window be recreated
// while the page exists.
TStringsDifference* FindStringsDifference() {
  for (QWidget* window : QApplication::topLevelWidgets())
    if (TStringsDifference* engine = FirstEngineBelow(window)) return engine;
  AssertFailed(QStringLiteral("No window owns a line difference engine"), __FILE__, __LINE__);
}

namespace {

// Draws an element of the list in its own colours and style, with the arrow image beside the
// selected one.
class TColorBoxDelegate : public QStyledItemDelegate {
public:
  // The page is both the QObject parent, which deletes the delegate, and the source of the images
  // and attributes read while painting.
  explicit TColorBoxDelegate(TDiffOptionsForm* Page) : QStyledItemDelegate(Page), FPage(Page) {}

  void paint(QPainter* Painter, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override {
    const QRect row = Option.rect;
    const QColor window = ColorToQColor(clWindow);
    Painter->save();
    Painter->fillRect(row, window);
    // Images and attributes are fetched from the page on each paint, so edited colours and
    // reloaded images show after a plain repaint.
    TCustomImageList* images = FPage->Images();
    const int imageWidth = images->Width();
    // Image 0 is the first one SetupImages adds, so the order there matters. The strip to the left
    // of the text is left free in unselected rows too, which keeps the names aligned.
    if (Option.state & (QStyle::State_Selected | QStyle::State_HasFocus))
      images->Draw(*Painter, row.left(), row.top() + (row.height() - images->Height()) / 2, 0);
    const QRect rest = row.adjusted(imageWidth, 0, 0, 0);
    TSynHighlighterAttributes* attribute = FPage->Attribute(Index.row());
    if (attribute) {
      // clNone means that no colour is set, so it must be replaced before conversion: the window
      // colour stands in for the background and the window text colour for the foreground.
      Painter->fillRect(rest, attribute->Background() == clNone ? window : ColorToQColor(attribute->Background()));
      QFont font = Option.font;
      font.setBold(attribute->Style().Contains(fsBold));
      font.setItalic(attribute->Style().Contains(fsItalic));
      font.setUnderline(attribute->Style().Contains(fsUnderline));
      Painter->setFont(font);
      Painter->setPen(attribute->Foreground() == clNone ? ColorToQColor(clWindowText)
                                                         : ColorToQColor(attribute->Foreground()));
      Painter->drawText(rest.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                        attribute->Name());
    }
    Painter->restore();
  }

  QSize sizeHint(const QStyleOptionViewItem& Option, const QModelIndex& Index) const override {
    QSize size = QStyledItemDelegate::sizeHint(Option, Index);
    // The row must hold the image with 2 spare pixels and the text with 4. With a 16 pixel image
    // and a 17 pixel font the candidates are 18 and 21, so the row is at least 21 high.
    size.setHeight(std::max({size.height(), FPage->Images()->Height() + 2, Option.fontMetrics.height() + 4}));
    return size;
  }

private:
  TDiffOptionsForm* FPage;
};


QCheckBox* MakeCheckBox(const QString& Name, const QString& Caption, QWidget* Parent) {
  auto* box = new QCheckBox(Caption, Parent);
  box->setObjectName(Name);
  return box;
}

TKyxSpinEdit* MakeWindowEdit(const QString& Name, QWidget* Parent) {
  auto* edit = new TKyxSpinEdit(Parent);
  edit->setObjectName(Name);
  // The lower limit of 1 keeps a window of zero or fewer lines from being entered.
  edit->SetMinValue(1);
  edit->SetMaxValue(1000);
  edit->setFixedWidth(72);
  return edit;
}

}  // namespace

// Builds the fixed controls only. The two colour labels hold the places of the colour buttons,
// which Initialize puts there later, and the signals are connected last so that building the page
// triggers no handler.
TDiffOptionsForm::TDiffOptionsForm(QWidget* AOwner) : TOptionsFrame(AOwner) {
  setObjectName(QStringLiteral("DiffOptionsForm"));
  FImages = new TVirtualImageList(this, 16, 16);
  FImages->setObjectName(QStringLiteral("ImageList"));

  // The colours and styles of the five kinds of lines.
  auto* colorGroup = new QGroupBox(QStringLiteral("Line Colors"), this);
  colorGroup->setObjectName(QStringLiteral("ColorGroup"));
  FColorBox = new QListWidget(colorGroup);
  FColorBox->setObjectName(QStringLiteral("ColorBox"));
  // A view does not take ownership of its delegate; the page given as parent does.
  FColorBox->setItemDelegate(new TColorBoxDelegate(this));
  FColorBox->setMinimumWidth(150);
  FForeGndLbl = new QLabel(QStringLiteral("&Foreground Color"), colorGroup);
  FForeGndLbl->setObjectName(QStringLiteral("ForeGndLbl"));
  FBackGndLbl = new QLabel(QStringLiteral("Background &Color"), colorGroup);
  FBackGndLbl->setObjectName(QStringLiteral("BackGndLbl"));
  FBoldBox = MakeCheckBox(QStringLiteral("BoldBox"), QStringLiteral("&Bold"), colorGroup);
  FItalicBox = MakeCheckBox(QStringLiteral("ItalicBox"), QStringLiteral("&Italic"), colorGroup);
  FUnderlineBox = MakeCheckBox(QStringLiteral("UnderlineBox"), QStringLiteral("&Underline"), colorGroup);
  FDefaultsBtn = new QPushButton(QStringLiteral("Restore Defaults"), colorGroup);
  FDefaultsBtn->setObjectName(QStringLiteral("DefaultsBtn"));
  // Without this, Enter pressed in a dialog could trigger the button and discard the colour edits.
  FDefaultsBtn->setAutoDefault(false);
  auto* attributeColumn = new QVBoxLayout;
  for (QWidget* control : std::initializer_list<QWidget*>{FForeGndLbl, FBackGndLbl, FBoldBox, FItalicBox, FUnderlineBox})
    attributeColumn->addWidget(control);
  attributeColumn->addStretch(1);
  attributeColumn->addWidget(FDefaultsBtn);
  auto* colorLayout = new QHBoxLayout(colorGroup);
  colorLayout->addWidget(FColorBox, 1);
  colorLayout->addLayout(attributeColumn);

  // The line engine of the viewer's window.
  auto* engineGroup = new QGroupBox(QStringLiteral("Comparison"), this);
  engineGroup->setObjectName(QStringLiteral("EngineGroup"));
  FEqualWindowEdit = MakeWindowEdit(QStringLiteral("EqualWindowEdit"), engineGroup);
  FResyncWindowEdit = MakeWindowEdit(QStringLiteral("ResyncWindowEdit"), engineGroup);
  auto* equalLabel = new QLabel(QStringLiteral("&Equal window:"), engineGroup);
  equalLabel->setBuddy(FEqualWindowEdit);
  auto* resyncLabel = new QLabel(QStringLiteral("&Resync window:"), engineGroup);
  resyncLabel->setBuddy(FResyncWindowEdit);
  FKvHintImage1 = MakeHintImage(
      QStringLiteral("@Equal window|How many lines in a row must be equal before the two texts count as in step "
                     "again.\\NLarger values give fewer, longer blocks of changed lines."));
  FKvHintImage1->setObjectName(QStringLiteral("KvHintImage1"));
  FKvHintImage2 = MakeHintImage(
      QStringLiteral("@Resync window|How many lines ahead the comparison looks for a place where the texts are in "
                     "step again.\\NLarger values find moved blocks further away but take longer."));
  FKvHintImage2->setObjectName(QStringLiteral("KvHintImage2"));
  FIgnoreCaseBox = MakeCheckBox(QStringLiteral("IgnoreCaseBox"), QStringLiteral("Ignore c&ase"), engineGroup);
  FIgnoreLeadingBlanksBox =
      MakeCheckBox(QStringLiteral("IgnoreLeadingBlanksBox"), QStringLiteral("Ignore &leading blanks"), engineGroup);
  FIgnoreTrailingBlanksBox =
      MakeCheckBox(QStringLiteral("IgnoreTrailingBlanksBox"), QStringLiteral("Ignore &trailing blanks"), engineGroup);
  auto* engineLayout = new QGridLayout(engineGroup);
  auto addWindowRow = [engineLayout, engineGroup](int Row, QLabel* Label, TKvHintImage* Hint, QWidget* Edit) {
    auto* labelRow = new QHBoxLayout;
    labelRow->setSpacing(TKvHintImage::RefControlMargin + TKvHintImage::OwnLeftMargin);
    labelRow->addWidget(Label);
    // MakeHintImage creates the image as a child of the page; here it moves to the group that
    // displays it.
    Hint->setParent(engineGroup);
    labelRow->addWidget(Hint);
    labelRow->addStretch(1);
    engineLayout->addLayout(labelRow, Row, 0);
    engineLayout->addWidget(Edit, Row, 1);
  };
  addWindowRow(0, equalLabel, FKvHintImage1, FEqualWindowEdit);
  addWindowRow(1, resyncLabel, FKvHintImage2, FResyncWindowEdit);
  engineLayout->addWidget(FIgnoreCaseBox, 2, 0, 1, 2);
  engineLayout->addWidget(FIgnoreLeadingBlanksBox, 3, 0, 1, 2);
  engineLayout->addWidget(FIgnoreTrailingBlanksBox, 4, 0, 1, 2);
  engineLayout->setRowStretch(5, 1);

  auto* topRow = new QHBoxLayout;
  topRow->addWidget(colorGroup, 3);
  topRow->addWidget(engineGroup, 2);
  FPageLayout = new QVBoxLayout(this);
  FPageLayout->setContentsMargins(0, 0, 0, 0);
  FPageLayout->addLayout(topRow);

  // These signals also fire when code changes the controls, not just on user input, which is why
  // StyleBoxClick tests FUpdating.
  connect(FColorBox, &QListWidget::currentRowChanged, this, GuardedSlot([this] { ShowCurrentElement(); }));
  for (QCheckBox* box : {FBoldBox, FItalicBox, FUnderlineBox})
    connect(box, &QCheckBox::toggled, this, GuardedSlot([this] { StyleBoxClick(); }));
  connect(FDefaultsBtn, &QPushButton::clicked, this, GuardedSlot([this] { DefaultsBtnClick(); }));
}

TDiffOptionsForm::~TDiffOptionsForm() = default;

TOptionsFrameClass TDiffOptionsForm::ClassRef() {
  // The static local is built on the first call and lives until the program ends, so the returned
  // pointer stays valid for the registry.
  static const TOptionsFrameClassOf<TDiffOptionsForm> classRef(
      QStringLiteral("TDiffOptionsForm"), QStringLiteral("Difference"), QStringLiteral("Difference"));
  return &classRef;
}

TKvHintImage* TDiffOptionsForm::MakeHintImage(const QString& Hint) {
  auto* image = new TKvHintImage(this);
  image->setToolTip(Hint);
  return image;
}

// Takes fresh copies of the viewer's attributes, so edits that were not applied do not touch the
// viewer. Row i of the list, copy i and attribute i of the properties belong together; painting,
// restoring defaults and applying all rely on this order.
void TDiffOptionsForm::Initialize() {
  TOptionsFrame::Initialize();
  SetupImages();
  TDifferenceViewerProperties* properties = DiffViewerProperties();
  FAttributes.clear();
  FColorBox->clear();
  for (int i = 0; i < TDifferenceViewerProperties::AttributeCount(); ++i) {
    const TSynHighlighterAttributes* source = properties->Attributes(i);
    auto copy = std::make_unique<TSynHighlighterAttributes>(source->Name());
    copy->SetColors(source->Background(), source->Foreground(), source->Style());
    FColorBox->addItem(copy->Name());
    FAttributes.push_back(std::move(copy));
  }
  FForegroundButton = CreateColorButton(FForeGndLbl);
  FForegroundButton->setObjectName(QStringLiteral("ForegroundButton"));
  FForegroundButton->OnColorChange = [this](TObject*) { ForegroundChange(); };
  FBackgroundButton = CreateColorButton(FBackGndLbl);
  FBackgroundButton->setObjectName(QStringLiteral("BackgroundButton"));
  FBackgroundButton->OnColorChange = [this](TObject*) { BackgroundChange(); };
  // Comes last because ShowCurrentElement returns without doing anything until the colour buttons
  // exist.
  SelectElement(0);
}

// Puts a colour button where Label stands, taking over its caption with the shortcut mark, its
// geometry, its layout place and its tab position. The label is only hidden, and stays a child of
// the same parent.
TKvColorSelectorButton* TDiffOptionsForm::CreateColorButton(QLabel* Label) {
  QWidget* parent = Label->parentWidget();
  auto* button = new TKvColorSelectorButton(parent);
  button->setText(Label->text());
  button->setGeometry(Label->geometry());
  if (parent && parent->layout()) {
    // The label's place in its layout, wherever it is nested.
    const QList<QLayout*> layouts = parent->findChildren<QLayout*>();
    for (QLayout* layout : layouts)
      if (layout->indexOf(Label) >= 0) {
        // replaceWidget hands back the layout item of the replaced label, which the caller must
        // delete. The label itself is not deleted with it.
        delete layout->replaceWidget(Label, button);
        break;
      }
  }
  // The label's place in the tab order: after the last control before it that takes the focus.
  QWidget* previous = Label->previousInFocusChain();
  // The focus chain is a ring, so the walk needs the tests for Label and button to stop when no
  // other control accepts the Tab key.
  while (previous != Label && previous != button && !(previous->focusPolicy() & Qt::TabFocus))
    previous = previous->previousInFocusChain();
  if (previous != Label && previous != button) QWidget::setTabOrder(previous, button);
  Label->hide();
  button->show();
  return button;
}

void TDiffOptionsForm::SetupImages() {
  // Clearing first keeps repeated calls from piling up images and keeps the arrow at index 0. The
  // hints find their image by name instead.
  FImages->Clear();
  AddTarvoImages(*FImages, {int(tiExpandRight), int(tiHint)});
  for (TKvHintImage* hint : {FKvHintImage1, FKvHintImage2}) {
    hint->SetImages(FImages);
    hint->SetImageName(QStringLiteral("Hint"));
  }
}

void TDiffOptionsForm::KyxStyleChanged() {
  TOptionsFrame::KyxStyleChanged();
  SetupImages();
}

TSynHighlighterAttributes* TDiffOptionsForm::Attribute(int Index) const {
  // An index outside the range gives nullptr; this includes -1, the row the list reports when
  // nothing is current.
  return Index >= 0 && Index < AttributeCount() ? FAttributes[size_t(Index)].get() : nullptr;
}

TSynHighlighterAttributes* TDiffOptionsForm::CurrentAttribute() const { return Attribute(FColorBox->currentRow()); }

void TDiffOptionsForm::SelectElement(int Index) {
  // Setting the row that is already current emits no signal, so the controls are filled directly
  // in that case. Otherwise currentRowChanged leads to ShowCurrentElement.
  if (FColorBox->currentRow() == Index)
    ShowCurrentElement();
  else
    FColorBox->setCurrentRow(Index);
}

void TDiffOptionsForm::ShowCurrentElement() {
  TSynHighlighterAttributes* attribute = CurrentAttribute();
  if (!attribute || !FForegroundButton) return;
  const bool wasUpdating = FUpdating;
  // Without the flag, filling one box would store a mix of old and new styles. Going from a bold,
  // underlined element to an italic one, clearing Bold would run StyleBoxClick while Italic is
  // still off and Underline still on, so the new element would become underlined and lose its
  // italic.
  FUpdating = true;
  try {
    // Black and white are only what the buttons display for clNone. The attribute keeps clNone
    // until the user picks a colour.
    FForegroundButton->SetSelectedColor(attribute->Foreground() == clNone ? clBlack : attribute->Foreground());
    FBackgroundButton->SetSelectedColor(attribute->Background() == clNone ? clWhite : attribute->Background());
    FBoldBox->setChecked(attribute->Style().Contains(fsBold));
    FItalicBox->setChecked(attribute->Style().Contains(fsItalic));
    FUnderlineBox->setChecked(attribute->Style().Contains(fsUnderline));
  } catch (...) {
    // The flag must be restored on failure as well, or later clicks by the user would be ignored.
    FUpdating = wasUpdating;
    throw;
  }
  FUpdating = wasUpdating;
}

void TDiffOptionsForm::StyleBoxClick() {
  if (FUpdating) return;
  TSynHighlighterAttributes* attribute = CurrentAttribute();
  if (!attribute) return;
  // The style is rebuilt from the three boxes, so a style without a box here is dropped on the
  // first click.
  TFontStyles style;
  if (FBoldBox->isChecked()) style += fsBold;
  if (FItalicBox->isChecked()) style += fsItalic;
  if (FUnderlineBox->isChecked()) style += fsUnderline;
  attribute->SetStyle(style);
  // The attributes are not part of the list's model, so the list cannot notice the change and has
  // to be told to repaint.
  FColorBox->viewport()->update();
}

void TDiffOptionsForm::ForegroundChange() {
  TSynHighlighterAttributes* attribute = CurrentAttribute();
  if (FUpdating || !attribute) return;
  attribute->SetForeground(FForegroundButton->SelectedColor());
  FColorBox->viewport()->update();
}

void TDiffOptionsForm::BackgroundChange() {
  TSynHighlighterAttributes* attribute = CurrentAttribute();
  if (FUpdating || !attribute) return;
  attribute->SetBackground(FBackgroundButton->SelectedColor());
  FColorBox->viewport()->update();
}

void TDiffOptionsForm::DefaultsBtnClick() {
  // Resets the copies of all elements, not just the selected one. The viewer keeps its colours
  // until ApplySettings runs.
  for (int i = 0; i < AttributeCount(); ++i) TDifferenceViewerProperties::SetDefaultAttribute(*FAttributes[size_t(i)], i);
  FColorBox->viewport()->update();
  // The selected row has not changed, so no signal would refresh the buttons and boxes.
  ShowCurrentElement();
}

// Fills only the comparison controls; the colours were already copied by Initialize.
void TDiffOptionsForm::LoadSettings() {
  TOptionsFrame::LoadSettings();
  const TStringsDifference* engine = FindStringsDifference();
  FEqualWindowEdit->SetValue(engine->EqualWindow());
  FResyncWindowEdit->SetValue(engine->ResyncWindow());
  FIgnoreCaseBox->setChecked(engine->IgnoreCase());
  FIgnoreLeadingBlanksBox->setChecked(engine->IgnoreLeadBlanks());
  FIgnoreTrailingBlanksBox->setChecked(engine->IgnoreTrailBlanks());
}

void TDiffOptionsForm::ApplySettings() {
  TOptionsFrame::ApplySettings();
  TStringsDifference* engine = FindStringsDifference();
  // Typed text that the edits have not limited yet (the focus never left them) is limited here.
  engine->SetEqualWindow(FEqualWindowEdit->CheckValue(FEqualWindowEdit->Value()));
  // The edits allow 1 to 1000, so a typed 5000 is stored as 1000.
  engine->SetResyncWindow(FResyncWindowEdit->CheckValue(FResyncWindowEdit->Value()));
  engine->SetIgnoreCase(FIgnoreCaseBox->isChecked());
  engine->SetIgnoreLeadBlanks(FIgnoreLeadingBlanksBox->isChecked());
  engine->SetIgnoreTrailBlanks(FIgnoreTrailingBlanksBox->isChecked());
  TDifferenceViewerProperties* properties = DiffViewerProperties();
  // The changes to all attributes are made inside one update of the properties. SetColors writes
  // into the existing attribute objects, so their names and any pointers to them remain valid.
  WithinUpdate(*properties, [&] {
    for (int i = 0; i < AttributeCount(); ++i) {
      const TSynHighlighterAttributes& copy = *FAttributes[size_t(i)];
      properties->Attributes(i)->SetColors(copy.Background(), copy.Foreground(), copy.Style());
    }
  });
}

// Nothing in this unit calls this on its own at start-up, so the program has to call it for the
// page to be registered.
void RegisterDiffOpFrm() { EnvOptionsRegistry().RegisterFrame(TDiffOptionsForm::ClassRef()); }

}  // namespace kyx
