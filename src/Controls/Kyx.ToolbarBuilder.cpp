/*
 * Keeps a tool bar and the action names visible by default; Init is separate from the constructor
 * because a virtual call there would not reach a derived InsertDefaultVisibleActions.
 */
#include "Controls/Kyx.ToolbarBuilder.h"

#include "Platform/Vcl/ComCtrls.ToolBar.h"
#include "World/Kyx.StringList.Helper.h"

namespace kyx {

TBaseToolbarBuilder::TBaseToolbarBuilder(TToolBar* AToolbar)
    : FToolbar(AToolbar), FVisibleActions(std::make_unique<TUniqueStringList>(false)) {}

TBaseToolbarBuilder::~TBaseToolbarBuilder() = default;

// Gives nullptr once the bar has been destroyed.
TToolBar* TBaseToolbarBuilder::Toolbar() const { return FToolbar; }

void TBaseToolbarBuilder::Init() { InsertDefaultVisibleActions(); }

TStrings& TBaseToolbarBuilder::VisibleActions() const { return *FVisibleActions; }

bool TBaseToolbarBuilder::IsVisibleAction(const QString& AName) const { return FVisibleActions->IndexOf(AName) >= 0; }

}  // namespace kyx
