// The editor-type numbers of the entity editors and the wizards' settings dialogs. The code
// model's classes (20 to 35) and the editing engine's dialog data fix their own numbers; the
// numbers of settings classes that have none in the code yet are given here.
#pragma once

#include "Editing/EventInfos.h"
#include "Editing/KyxCreationalWizards.h"
#include "Editing/ModuleEditors.h"
#include "Engine/CodeItems.h"
#include "Engine/ResStrUtils.h"

#include <cstdint>

namespace kyx {

// 20 procedure, 21 class, 22 field, 23 method, 24 property, 25 resource clause, 26 module (no
// editor), 27 delegate: Engine/CodeItems.h. 33 event, 35 indexer: Editing/EventInfos.h.
// 900 parameter wizard, 901 rename scope, 903 paste as prototype, 904 interface wizard options:
// Editing/ModuleEditors.h. 902 creational wizard data: Editing/KyxCreationalWizards.h.
inline constexpr uint16_t etStringIdentTypes = TStringIdentTypesWrapper::StringIdentTypesEditorType;
inline constexpr uint16_t etCodeSnippet = 327;
inline constexpr uint16_t etCodeSnippetType = 328;
inline constexpr uint16_t etResWordFmtOptions = 412;

}  // namespace kyx
