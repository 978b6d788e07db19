// Checks the includes of the source tree against the layering table that cmake/Kyx.cmake
// writes: a file may include headers of its own library and of the libraries its library's
// dependencies reach, and a library or program marked "nowidgets" never includes a Qt Widgets
// header, directly or through a header of the tree.
#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

namespace kyx::test {

struct TLayer {
  QString Name;
  QString Folder;  // relative to the source tree, "/" separated, no trailing "/"
  QStringList Deps;
  bool NoWidgets = false;
};

class TLayering {
public:
  // Reads the table: one line per layer, tab-separated name, folder, comma-separated
  // dependencies and "widgets" or "nowidgets". Returns false with Error set on a malformed
  // line, a name given twice or a dependency that names no layer.
  bool Parse(const QString& Text, QString& Error);

  const QList<TLayer>& Layers() const { return FLayers; }
  const TLayer* Find(const QString& Name) const;
  // The layer whose folder holds RelPath (the deepest one), or nullptr.
  const TLayer* LayerOf(const QString& RelPath) const;
  // The layers From may use: itself and everything its dependencies reach, sorted.
  QStringList Reach(const TLayer& From) const;
  bool MayUse(const TLayer& From, const TLayer& To) const;

private:
  QList<TLayer> FLayers;
  QHash<QString, QSet<QString>> FReach;
};

struct TInclude {
  int Line = 0;  // 1-based
  QString Name;
  bool Angle = false;
};

// The #include lines of a C++ text, outside comments.
QList<TInclude> ParseIncludes(const QString& Text);

// What the checker reads of the tree; paths are relative to the source tree.
struct TSourceTree {
  std::function<bool(const QString& RelPath)> Exists;
  std::function<QString(const QString& RelPath)> Read;
};

class TLayeringChecker {
public:
  // WidgetHeaders: the file names of Qt's QtWidgets include folder.
  TLayeringChecker(const TLayering& Layering, QSet<QString> WidgetHeaders, TSourceTree Tree);

  // One message per broken rule, each naming the file and line, the include and the rule.
  QStringList CheckFile(const QString& RelPath);

private:
  // The tree file a quoted include names (first beside the including file, then below
  // src/), or empty when it is not in the tree (a generated or system header).
  QString Resolve(const QString& FromRelPath, const QString& Name) const;
  bool IsWidgetHeader(const QString& Name) const;
  // How a tree file brings in a widget header ("Foo.h:12 -> <QWidget>"), or empty.
  QString WidgetChain(const QString& RelPath);
  const QList<TInclude>& Includes(const QString& RelPath);

  const TLayering& FLayering;
  QSet<QString> FWidgetHeaders;
  TSourceTree FTree;
  QHash<QString, QList<TInclude>> FIncludes;
  QHash<QString, QString> FWidgetChains;
  QSet<QString> FInProgress;
};

}  // namespace kyx::test
