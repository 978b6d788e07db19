// The images of the difference viewer: one named collection that every image list of the
// viewer's windows takes its images from, by index and by name. The pictures come from the
// icon theme where it has them, else they are placeholder tiles, one per name, drawn at any size.
#pragma once

#include "Common/KvEngineDefs.h"
#include "Platform/Vcl/ThemeImages.h"

#include <QObject>
#include <QString>
#include <QStringView>
#include <array>
#include <initializer_list>

namespace kyx {

class TVirtualImageList;

// The images of the collection, by index.
enum TTarvoImage : int {
  tiUnitFolder, tiErrors, tiShowRelatedClasses, tiClass, tiInterface, tiRecord, tiObject,
  tiDispInterface, tiClassHelper, tiRecordHelper, tiMemberField, tiMemberMethod, tiMemberProperty,
  tiMemberEvent, tiMemberResolutionClause, tiDelegate, tiProcedure, tiCustomType, tiDocumentTree,
  tiCode, tiEraser, tiArrowDownGreen, tiArrowUpGreen, tiRefreshDocument, tiProperties, tiDelphi,
  tiOpen, tiObjectBack, tiZoomSelection, tiBookOpenInfo, tiHome, tiEmail, tiFilter, tiInformation,
  tiCopyText, tiSelection, tiEqualsRed, tiEqualsGreen, tiNotEqualsRed, tiPlusBlue, tiMinusBlue,
  tiWarning, tiKyx, tiExpandRight, tiHint, tiExpandDown,
};

inline constexpr std::array<QStringView, 46> TarvoImageNames{
    u"Unit-Folder", u"Errors", u"Show Related Classes", u"Class", u"Interface", u"Record", u"Object",
    u"DispInterface", u"Class Helper", u"Record Helper", u"Member Field", u"Member Method",
    u"Member Property", u"Member Event", u"Member Resolution Clause", u"Delegate", u"Procedure",
    u"Custom Type", u"Document Tree", u"Code", u"Eraser", u"Simple Button Arrow Down Green",
    u"Simple Button Arrow Up Green", u"Refresh Document", u"Properties", u"Delphi", u"Open",
    u"Object Back", u"Zoom Selection", u"Book Open - Info", u"Home", u"Email", u"Filter",
    u"Information", u"Copy Text", u"Selection", u"Equals Red", u"Equals Green", u"Not Equals Red",
    u"Plus Blue", u"Minus Blue", u"Warning", u"Kyx", u"Expand Right", u"Hint", u"Expand Down"};

// The picture of each image of the collection: a theme icon chosen by meaning, its tint and
// badges; "Kyx", the product's mark, keeps its tile.
extern const std::array<TThemeImage, TarvoImageNames.size()> TarvoThemeImages;

class TImagesDM : public QObject {
  Q_OBJECT
public:
  // Fills the collection and becomes the global ImagesDM.
  explicit TImagesDM(QObject* AOwner = nullptr);
  // Clears the global when it still names this module.
  ~TImagesDM() override;

  // The named collection (owned by the module).
  TVirtualImageList* MainImageCollection() const { return FMainImageCollection; }

private:
  TVirtualImageList* FMainImageCollection;
};

// The module while one exists (the viewer makes it first at start-up); nullptr otherwise.
extern TImagesDM* ImagesDM;

// Appends the images of the collection with the indexes Images to List, under their names:
// from ImagesDM when it exists, else their placeholder tiles.
void AddTarvoImages(TVirtualImageList& List, std::initializer_list<int> Images);

// The image of a code item kind among the first 18 images of the collection.
int CodeItemImageIndex(TCodeItemKind Kind);

}  // namespace kyx
