// The documentation comment conventions of one source language, edited in a frame: the
// signatures that mark documentation and one-liner comments, the one-liner mode and the
// compact forms. Its published properties are copied to and from a profile by name.
#pragma once

#include "Controls/Kyx.Base.Frame.h"
#include "OptionsModel/JarnexOpts.h"
#include "World/DataTyp.h"

#include <QString>

class QCheckBox;
class QComboBox;

namespace kyx {

class TKyxDocProfileFrame : public TBaseFrame {
  Q_OBJECT
  Q_PROPERTY(bool CompactDocumentation READ CompactDocumentation WRITE SetCompactDocumentation)
  Q_PROPERTY(bool CompactOneLiner READ CompactOneLiner WRITE SetCompactOneLiner)
  Q_PROPERTY(QString DocSignature READ DocSignature WRITE SetDocSignature)
  Q_PROPERTY(kyx::TOneLinerMode OneLinerMode READ OneLinerMode WRITE SetOneLinerMode)
  Q_PROPERTY(QString OneLinerSignature READ OneLinerSignature WRITE SetOneLinerSignature)
  Q_PROPERTY(bool PickupAnyComment READ PickupAnyComment WRITE SetPickupAnyComment)

public:
  explicit TKyxDocProfileFrame(QWidget* AParent = nullptr);
  ~TKyxDocProfileFrame() override;

  // The language's signatures become the combos' items; the profile's values fill the frame.
  void LoadFromProfile(TKyxDocProfile& Profile);
  void SaveToProfile(TKyxDocProfile& Profile);
  // Trims both signatures; each checked signature must begin with a comment opening of the
  // language, and the one-liner's must not begin the documentation signature. Raises
  // EKvToolsException otherwise.
  bool Validate();

  TSourceLanguageKind Language() const { return FLanguage; }

  bool CompactDocumentation() const;
  void SetCompactDocumentation(bool Value);
  bool CompactOneLiner() const;
  void SetCompactOneLiner(bool Value);
  QString DocSignature() const;
  void SetDocSignature(const QString& Value);
  TOneLinerMode OneLinerMode() const;
  void SetOneLinerMode(TOneLinerMode Value);
  QString OneLinerSignature() const;
  void SetOneLinerSignature(const QString& Value);
  bool PickupAnyComment() const;
  void SetPickupAnyComment(bool Value);

  QComboBox* DocSignatureCombo() const { return FDocSignature; }
  QComboBox* OneLinerSignatureCombo() const { return FOneLinerSignature; }
  QComboBox* OneLinerModeCombo() const { return FOneLinerMode; }
  QCheckBox* CompactDocumentationBox() const { return FCompactDocumentation; }
  QCheckBox* CompactOneLinerBox() const { return FCompactOneLiner; }

private:
  void SetLanguage(TSourceLanguageKind Value);
  void DocSignatureRule();
  void OneLinerModeRule();
  void OneLinerSignatureRule();

  TSourceLanguageKind FLanguage = lanUndefined;
  QComboBox* FDocSignature = nullptr;
  QCheckBox* FCompactDocumentation = nullptr;
  QComboBox* FOneLinerMode = nullptr;
  QComboBox* FOneLinerSignature = nullptr;
  QCheckBox* FCompactOneLiner = nullptr;
  QCheckBox* FPickupAnyComment = nullptr;
};

}  // namespace kyx
