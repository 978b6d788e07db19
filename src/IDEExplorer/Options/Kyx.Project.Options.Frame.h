// The "Project options" page: what belongs to the current project rather than to the user (the
// conditional defines and "$IF" expressions the parser uses for it, the uses clause groups and
// their automatic formatting), kept in the project's own section through the project storage,
// and the default groups of new projects (a Pascal preference). It has no published
// properties: it reads and writes its values by hand.
#pragma once

#include "Options/Kyx.Options.Frame.h"

#include <QString>

class QCheckBox;
class QLabel;

namespace kyx {

class TExtButtonedEdit;

class TKyxProjectOptionsFrame : public TOptionsFrame {
  Q_OBJECT
public:
  // The groups the page starts with.
  static constexpr const char* InitialGroups = "WinApi;System.Win;System;Data;Vcl";

  explicit TKyxProjectOptionsFrame(QWidget* AParent = nullptr);
  ~TKyxProjectOptionsFrame() override;

  // The class object of the page ("Project options", "ProjectOptions" at the top level).
  static TOptionsFrameClass Class();

  void Initialize() override;
  // The default groups from the Pascal preferences; the project's name, groups (the default
  // groups when it has none), auto-format switch, defines and expressions from the project
  // storage (its defaults outside a project).
  void LoadSettings() override;
  // The default groups into the Pascal preferences; the rest into the project storage.
  void ApplySettings() override;

  // The list editor on an edit's text, captioned by its group and prompted by its label; OK
  // puts the edited list into the edit.
  void EditList(TExtButtonedEdit* Edit);

  QLabel* ProjectLabel() const { return FProjectName; }
  TExtButtonedEdit* GroupsEdit() const { return FGroups; }
  TExtButtonedEdit* DefaultGroupsEdit() const { return FDefaultGroups; }
  QCheckBox* AutoFormatBox() const { return FAutoFormat; }
  TExtButtonedEdit* DefinesEdit() const { return FDefines; }
  TExtButtonedEdit* ExpressionsEdit() const { return FExpressions; }

protected:
  void InitImages() override;

private:
  TExtButtonedEdit* NewListEdit(const char* Name, const QString& Group, const QString& Prompt);

  QLabel* FProjectName = nullptr;
  TExtButtonedEdit* FGroups = nullptr;
  TExtButtonedEdit* FDefaultGroups = nullptr;
  QCheckBox* FAutoFormat = nullptr;
  TExtButtonedEdit* FDefines = nullptr;
  TExtButtonedEdit* FExpressions = nullptr;
};

}  // namespace kyx
