// The language-independent half of "Extract Method" and "Extract Property": reading the
// selection, building the call that replaces it, and rewriting the selected code in the source
// routine (left, commented out or removed). The Pascal extractors are in
// JarnexEditors.Extract.cpp.
#pragma once

#include "Editing/ModuleEditors.h"
#include "Engine/CodeSnippets.h"
#include "Platform/Rtl/Types.h"

#include <QString>

namespace kyx {

class TCodeItem;
class TProcItem;
class TPropertyItem;

class TMethodExtractorBase : public TModuleEditorTool {
public:
  // The extract mode starts as the option ExtractMethodMode.
  explicit TMethodExtractorBase(TModuleEditor* Owner);
  ~TMethodExtractorBase() override = default;

  // Reads the selection and the routine at the cursor (needs an open batch). A blank selection
  // raises EKyxNothingSelectedOrFound.
  virtual void PrepareExtraction();

  // "Name(arguments)" or the name alone, ";" added when no code follows the selection or the
  // selected statements end with one.
  QString BuildMethodCall(TProcItem* Method) const;
  // "Name[arguments]" for an array property, else the name; ";" as for a method call.
  QString BuildPropertyCall(TPropertyItem* Property) const;
  // Code with ";" appended unless its right-trimmed text ends with one.
  static QString CheckTerminator(const QString& Code);
  // The selection's last line holds more than blanks after the selection.
  bool IsSelectionFollowedByCode() const;
  // The selected code (comments aside) ends with ";".
  bool SelectionEndsStatement() const;
  // Rewrites the selected code of the source routine as the extract mode says and puts
  // CallCode in its place (needs an open batch). A comment mode that cannot comment the text
  // out safely raises EKvToolsException before anything is written.
  void UpdateSourceMethod(const QString& CallCode);

  TExtractMethodMode ExtractMode() const { return FExtractMode; }
  void SetExtractMode(TExtractMethodMode Value) { FExtractMode = Value; }
  const TRect& SelRect() const { return FSelRect; }
  const QString& SelText() const { return FSelText; }

protected:
  TExtractMethodMode FExtractMode;
  TCodeItem* FContainer = nullptr;
  // Left and right columns (0-based, right exclusive), top and bottom lines.
  TRect FSelRect;
  // The selected text, its first line prefixed with the blanks that keep the relative
  // indentation of its lines.
  QString FSelText;
  TCodeItem* FSourceMethod = nullptr;

private:
  // The comment delimiters that the selected text cannot end early; false when none fits.
  bool ChooseCommentForm(QString& Start, QString& Separator, QString& End, bool& LineComments) const;
};

// A temporary getter snippet ("property-getter", base name "Extracted Code") holding the body of
// an extracted property for as long as the object exists.
class TExtractedReadCodeSnippet : public TBackgroundSnippet {
public:
  TExtractedReadCodeSnippet(TSourceLanguageKind Language, const QString& Code);
};

}  // namespace kyx
