// Stand-ins for the seven tool windows: registrars over a small frame class, one per row of the
// windows' table, answering that row's identifier and caption.
#pragma once

#include "IDEExplorer/ToolWindows/KyxToolWindows.h"
#include "ToolsApi/OTAUtils.h"

#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

#include <QStringList>

#include <array>
#include <cstddef>
#include <utility>
#include <vector>

namespace kyx::test {

// The frame: a label naming the dock form it was made in.
class TStubToolFrame : public QWidget {
 public:
  explicit TStubToolFrame(QWidget* Parent) : QWidget(Parent) {
    auto* Layout = new QVBoxLayout(this);
    auto* Label = new QLabel(QStringLiteral("Tool window frame of %1").arg(Parent != nullptr ? Parent->objectName() : QString()), this);
    Label->setObjectName(QStringLiteral("StubLabel"));
    Layout->addWidget(Label);
    Layout->addStretch();
  }
};

// The window objects alive, of every stub window class.
inline int GStubWindowsAlive = 0;

// The window of row Index of KyxToolWindows.
template <std::size_t Index>
class TStubToolWindow : public TDockableFormPersistent<TStubToolFrame> {
 public:
  TStubToolWindow() { ++GStubWindowsAlive; }
  ~TStubToolWindow() override { --GStubWindowsAlive; }
  QString GetIdentifier() override { return KyxToolWindows[Index].Identifier.toString(); }
  QString GetCaption() override { return KyxToolWindows[Index].Caption.toString(); }
};

template <std::size_t Index>
class TStubRegistrar : public TKyxDockableFormRegistrar<TStubToolWindow<Index>> {};

template <std::size_t... I>
std::vector<TDockableFormRegistrar> StubRegistrarsOf(std::index_sequence<I...>) {
  return {DockableFormRegistrar<TStubRegistrar<I>>(KyxToolWindows[I].Registrar)...};
}

// One stub registrar per row of the table, in its order, under the row's registrar name.
inline std::vector<TDockableFormRegistrar> StubRegistrars() {
  return StubRegistrarsOf(std::make_index_sequence<std::tuple_size_v<decltype(KyxToolWindows)>>());
}

template <std::size_t... I>
int StubWindowsHeldOf(std::index_sequence<I...>) {
  return ((TStubRegistrar<I>::Window() != nullptr ? 1 : 0) + ...);
}

// How many stub registrars hold a window object.
inline int StubWindowsHeld() { return StubWindowsHeldOf(std::make_index_sequence<std::tuple_size_v<decltype(KyxToolWindows)>>()); }

// The table's identifiers, in its order.
inline QStringList ToolWindowIdentifiers() {
  QStringList Result;
  for (const TKyxToolWindow& Window : KyxToolWindows) Result << Window.Identifier.toString();
  return Result;
}

}  // namespace kyx::test
