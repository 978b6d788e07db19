// The same dialog under the system style and under the IDE style: a frame with edits, a list
// with images, and OK (default) and Cancel buttons.
#include "Common/Kyx.ImagesConst.h"
#include "IDEExplorer/DelphiIDE/IDEImages.h"
#include "Controls/Kyx.Base.Form.h"
#include "Controls/Kyx.Base.Frame.h"
#include "Platform/Vcl/ImgList.h"
#include "ThemingFixture.h"
#include "support/gui/GuiTestSupport.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace kyx::test {
namespace {

// A frame of two labelled edits.
class TSampleFrame : public TBaseFrame {
public:
  // The layout is installed on the frame itself. addRow with a string makes the QLabel on its own,
  // so the code creates just the two edits.
  explicit TSampleFrame(QWidget* AParent = nullptr) : TBaseFrame(AParent) {
    setFrameShape(QFrame::StyledPanel);
    auto* layout = new QFormLayout(this);
    layout->addRow(QStringLiteral("Class name:"), new QLineEdit(QStringLiteral("TCustomer"), this));
    layout->addRow(QStringLiteral("Ancestor:"), new QLineEdit(QStringLiteral("TPersistent"), this));
  }
};

// A dialog built as the add-in's dialogs are: frame, list with images, buttons.
class TSampleForm : public TBaseForm {
public:
  explicit TSampleForm(QWidget* AOwner = nullptr) : TBaseForm(AOwner) {
    setWindowTitle(QStringLiteral("Add Class"));
    auto* layout = new QVBoxLayout(this);
    // The frame comes from Create rather than a plain new, with the form as its parent.
    layout->addWidget(TBaseFrame::Create<TSampleFrame>(this));
    layout->addWidget(new QLabel(QStringLiteral("Members:"), this));
    FList = new QListWidget(this);
    layout->addWidget(FList);
    auto* buttons = new QDialogButtonBox(this);
    auto* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    ok->setDefault(true);
    layout->addWidget(buttons);
    resize(380, 340);
  }

protected:
  void InitImages() override {
    // FList is used here without a check, so this must run after the constructor has made the
    // list. If GetImageList returns null, no rows are added and the list stays empty.
    TCustomImageList* images = GetImageList(16);
    if (!images) return;
    const struct {
      int Image;
      const char* Text;
    } rows[] = {{KYXIMG_MEMBER_FIELD, "FName: string"},
                {KYXIMG_MEMBER_METHOD, "procedure Save"},
                {KYXIMG_MEMBER_FUNCTION, "function Load: Boolean"},
                {KYXIMG_MEMBER_PROPERTY, "property Name: string"},
                {KYXIMG_MEMBER_EVENT, "property OnChange: TNotifyEvent"}};
    // The items are made without a parent; addItem hands them to the list widget, which then owns
    // them.
    for (const auto& row : rows) FList->addItem(new QListWidgetItem(images->Icon(row.Image), QString::fromUtf8(row.Text)));
    // Row 1 is "procedure Save", so the picture also shows a selected row.
    FList->setCurrentRow(1);
  }

private:
  QListWidget* FList = nullptr;
};

using FormScreenshotsTest = ThemingFixture;

TEST_F(FormScreenshotsTest, SystemAndIDEStyle) {
  // Declared before the loop so that it outlives each form that draws its images.
  TJarnexImagesDM images;
  for (const bool ideStyle : {false, true}) {
    // The style is switched before the form is built, so the form is constructed under the style
    // being checked. The form of one pass is destroyed before the next switch.
    UseIDEStyle(ideStyle);
    std::unique_ptr<TSampleForm> form(TBaseForm::Create<TSampleForm>());
    // The first pass expects no subscription to the style, the second expects one.
    EXPECT_EQ(form->IsSubscribedToStyle(), ideStyle);
    const QString name = ideStyle ? QStringLiteral("TBaseForm-ide-style") : QStringLiteral("TBaseForm-system");
    EXPECT_FALSE(SaveScreenshot(form.get(), name).isEmpty());
    // The point (2, 2) is meant to fall on bare background near the corner, outside the child
    // widgets.
    const QColor background = form->grab().toImage().pixelColor(2, 2);
    if (ideStyle) {
      EXPECT_EQ(background, ColorToQColor(IDEStyleServices()->GetSystemColor(clBtnFace))) << "the IDE's dark face";
    } else {
      EXPECT_EQ(background, QApplication::palette().color(QPalette::Window));
    }
  }
}

}  // namespace
}  // namespace kyx::test
