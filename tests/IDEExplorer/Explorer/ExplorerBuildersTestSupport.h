// Test support of the explorer's builders: fixture units of tests/data/explorer parsed with
// their file names (so include files are found), the reference host with its recorded
// navigation, outlines of the contents tree, member row tables, and the plain scans of the
// hierarchy placement and the declaration order check that the keyed versions must equal.
#pragma once

#include "Editing/DisplCache.h"
#include "Editing/Kyx.Explorer.Filter.h"
#include "IDEExplorer/Explorer/ClassTreeBuilders.h"
#include "IDEExplorer/Explorer/MembersViewBuilders.h"
#include "Parser/DelphiExplorerTestSupport.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace kyx {
class TMessagesItem;
}

namespace kyx::test {

// The frame's side in tests: records every navigation as "<name> <class kind>".
class TRecordingReferenceHost : public TExplorerReferenceHost {
public:
  using TExplorerReferenceHost::TExplorerReferenceHost;
  void NavigateToType(const QString& RefTypeName, TClassKind ClassKind) override {
    Navigations << QStringLiteral("%1 %2").arg(RefTypeName).arg(int(ClassKind));
  }
  QStringList Navigations;
};

// The builder with the hierarchy placement of the plain scan over the sorted classes: every
// class still in the list, in its order, whose reduced ancestor name equals the name (the
// language's comparison) is taken out and placed, followed by its descendants.
class TPlainScanTreeBuilder : public TClassTreeBuilder {
public:
  using TClassTreeBuilder::TClassTreeBuilder;

protected:
  void HandleAncestor(const QString& Name, TNode Parent) override;
};

// The declaration order check as the plain pairwise walk.
void PlainCheckPascalInheritance(TModuleItem* Module, TMessagesItem* Errors);

// The messages of an item and the items below it, one line each: "<line>:<column> <type>
// <text> [<category>]".
QStringList MessageLines(const TMessagesItem* Messages);

// The options of one outline.
struct TOutlineOptions {
  TContentsDisplayMode Mode = dmCode;
  bool Ancestors = false;
  bool Interfaces = false;
  bool Regions = false;
  bool Qualify = true;
  bool PlainScans = false;
};

class ExplorerBuilderTest : public DelphiExplorerTest {
protected:
  void SetUp() override;
  void TearDown() override;

  // Parses tests/data/explorer/<Name> with its file name set; the tree stays with the
  // explorer.
  TModuleItem* ParseFixture(const QString& Name);
  // Parses a file anywhere.
  TModuleItem* ParseFile(const QString& FileName);
  // The outline of a full contents rebuild of the module in the frame's order: the
  // containers, module sections, display errors, parse errors and "Module Search".
  QString Outline(TModuleItem* Module, const TOutlineOptions& Options, TOutlineNodeSink* Sink = nullptr,
                  bool* HierarchyErrors = nullptr);
  // The keyed hierarchy placement gives the outline and the hierarchy errors of the plain
  // scan, without and with references.
  void ExpectPlacementOfThePlainScan(TModuleItem* Module);
  // Puts fixture units of tests/data/explorer into a module cache (made without its worker).
  void CacheFixtureUnits(const QStringList& Names);

  // The rows of the display list, one line each: nesting marks (">" per level, "+" for a
  // nested row at level 0), the text, then kind image, visibility image, info image.
  static QStringList RowTable(const TDisplayCache& Details, bool WithKindOrder = false);
  // The member filter at the frame's defaults for Parent's content.
  void DefaultFilter(TCodeItem* Parent);

  TExplorerReferenceHost::TReferenceList References;
  TRecordingReferenceHost Host{References};
  TMessagesItem* DisplayErrors();
  TMembersFilter Filter;
  TDisplayCache Details;

private:
  std::unique_ptr<TMessagesItem> FDisplayErrors;
  bool FCacheMade = false;
};

}  // namespace kyx::test
