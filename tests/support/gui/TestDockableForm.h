// A dockable tool window of the tests' own, standing in for one of the add-in's: the host
// registers it, makes its dock form and frame (a label), and keeps it in its desktop.
#pragma once

#include "Platform/ToolsAPI/NTAServices.h"

#include <QLabel>
#include <QString>

namespace kyx::test {

class TTestDockableForm final : public kyx::ota::INTACustomDockableForm {
 public:
  void* QueryInterface(const char* Id) override {
    using namespace kyx::ota;
    return SameInterfaceId(Id, INTACustomDockableForm::IID) || SameInterfaceId(Id, IInterface::IID) ? this : nullptr;
  }
  QString GetCaption() override { return QStringLiteral("Test Tool Window"); }
  QString GetIdentifier() override { return QStringLiteral("KyxHostTestWindow"); }
  kyx::ota::TOTAFrameClass GetFrameClass() override {
    return [](QWidget* Parent) -> QWidget* { return new QLabel(QStringLiteral("A tool window"), Parent); };
  }
  void FrameCreated(QWidget*) override {}
  QObject* GetMenuActionList() override { return nullptr; }
  QObject* GetMenuImageList() override { return nullptr; }
  void CustomizePopupMenu(QMenu*) override {}
  QObject* GetToolBarActionList() override { return nullptr; }
  QObject* GetToolBarImageList() override { return nullptr; }
  void CustomizeToolBar(QToolBar*) override {}
  void SaveWindowState(kyx::ota::IKyxDesktopFile&, const QString&, bool) override {}
  void LoadWindowState(kyx::ota::IKyxDesktopFile&, const QString&) override {}
  std::int32_t GetEditState() override { return 0; }
  bool EditAction(std::int32_t) override { return false; }
};

}  // namespace kyx::test
