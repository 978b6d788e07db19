// The Pascal parsing page: how the declaration parser reads Pascal source (the Delphi language
// version, the source module file types, how comments are associated with declarations, event
// properties, conditions, parameter lists) and the global delegates file. Its published
// properties carry the names of the Pascal module explorer options and are copied by name.
#pragma once

#include "Engine/CodeItems.h"
#include "Engine/ModuleExplorers.h"
#include "Options/Kyx.Options.Frame.h"

#include <QString>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace kyx {

class TKyxPascalOptionsForm : public TOptionsFrame {
  Q_OBJECT
  Q_PROPERTY(kyx::TCommentAssociationMode CommentAssociationMode READ CommentAssociationMode WRITE
                 SetCommentAssociationMode)
  Q_PROPERTY(QString CommentSignature READ CommentSignature WRITE SetCommentSignature)
  Q_PROPERTY(bool CompressParams READ CompressParams WRITE SetCompressParams)
  Q_PROPERTY(bool DetailedMetaDataHints READ DetailedMetaDataHints WRITE SetDetailedMetaDataHints)
  Q_PROPERTY(bool EmptyLineUnassociatesComment READ EmptyLineUnassociatesComment WRITE SetEmptyLineUnassociatesComment)
  Q_PROPERTY(QString FileExtensions READ FileExtensions WRITE SetFileExtensions)
  Q_PROPERTY(bool FixEvents READ FixEvents WRITE SetFixEvents)
  Q_PROPERTY(kyx::TDelphiLanguageMode LanguageMode READ LanguageMode WRITE SetLanguageMode)
  Q_PROPERTY(bool ParserEvaluatesConditions READ ParserEvaluatesConditions WRITE SetParserEvaluatesConditions)

public:
  // The first mode the language combo offers: its item index plus this is the ordinal.
  static constexpr int FirstOfferedLanguageMode = dlmDelphiXE9Win32;

  explicit TKyxPascalOptionsForm(QWidget* AParent = nullptr);
  ~TKyxPascalOptionsForm() override;

  // The class object of the page ("Parsing", "PascalLanguage" below "Pascal").
  static TOptionsFrameClass Class();

  TSourceLanguageKind Language() const { return lanPascal; }
  // The module explorer options of the Pascal language.
  static TModuleExplorerOptions* ExplorerOptions();

  // The module types label names the language; the language modes are listed.
  void Initialize() override;
  void LoadSettings() override;
  // A signature rule needs a signature: else EKvToolsException "Comment Signature cannot be
  // empty string or white space only".
  bool Validate() override;
  // The page into the explorer options (which store each value whole for the parser thread).
  void ApplySettings() override;

  // Raises EAssertionFailed when no association radio is checked.
  TCommentAssociationMode CommentAssociationMode() const;
  void SetCommentAssociationMode(TCommentAssociationMode Value);
  // Trimmed.
  QString CommentSignature() const;
  void SetCommentSignature(const QString& Value);
  bool CompressParams() const;
  void SetCompressParams(bool Value);
  bool DetailedMetaDataHints() const;
  void SetDetailedMetaDataHints(bool Value);
  bool EmptyLineUnassociatesComment() const;
  void SetEmptyLineUnassociatesComment(bool Value);
  QString FileExtensions() const;
  void SetFileExtensions(const QString& Value);
  bool FixEvents() const;
  void SetFixEvents(bool Value);
  // A mode the combo does not offer is kept as it was set.
  TDelphiLanguageMode LanguageMode() const;
  void SetLanguageMode(TDelphiLanguageMode Value);
  bool ParserEvaluatesConditions() const;
  void SetParserEvaluatesConditions(bool Value);

  // "Edit...": opens the global delegates file; a missing file raises EKvToolsException.
  void EditDelegates();

  QRadioButton* AssociationRadio(TCommentAssociationMode Mode) const { return FAssociation[Mode]; }
  QComboBox* SignatureCombo() const { return FSignature; }
  QLabel* SignatureLabel() const { return FSignatureLabel; }
  QComboBox* FileExtensionsCombo() const { return FFileExtensions; }
  QLabel* FileExtensionsLabel() const { return FFileExtensionsLabel; }
  QComboBox* LanguageModeCombo() const { return FLanguageMode; }
  QPushButton* EditDelegatesBtn() const { return FEditDelegatesBtn; }

private:
  void BuildLayout();
  void AssociationRule();
  void UpdateSignatureLabel();

  QRadioButton* FAssociation[4] = {};
  QComboBox* FSignature = nullptr;
  QLabel* FSignatureLabel = nullptr;
  QCheckBox* FCompressParams = nullptr;
  QCheckBox* FDetailedMetaDataHints = nullptr;
  QCheckBox* FEmptyLineUnassociates = nullptr;
  QComboBox* FFileExtensions = nullptr;
  QLabel* FFileExtensionsLabel = nullptr;
  QCheckBox* FFixEvents = nullptr;
  QComboBox* FLanguageMode = nullptr;
  QLabel* FLanguageModeLabel = nullptr;
  QCheckBox* FParserEvaluatesConditions = nullptr;
  QGroupBox* FEventsGroup = nullptr;
  QPushButton* FEditDelegatesBtn = nullptr;
};

}  // namespace kyx
