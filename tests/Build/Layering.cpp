/*
 * Turns a tab-separated layer table into a lookup of which layers each one reaches, then holds the
 * includes of single files against it. Parse has to succeed first, since the reach sets that
 * MayUse and Reach consult are filled at its very end. CheckFile then takes one file at a time:
 * its folder picks the layer, ParseIncludes lists its includes, and quoted ones are resolved to
 * tree files whose layer must be within reach. For a layer without widgets it also follows headers
 * recursively through WidgetChain. Parsed includes and finished chains are kept by path in the
 * checker, so a tree that changes needs a new checker.
 */
#include "Layering.h"

#include <QRegularExpression>

#include <utility>

namespace kyx::test {

bool TLayering::Parse(const QString& Text, QString& Error) {
  FLayers.clear();
  FReach.clear();
  const QStringList lines = Text.split(QLatin1Char('\n'));
  for (int i = 0; i < lines.size(); ++i) {
    const QString line = lines[i].trimmed();
    if (line.isEmpty()) continue;
    // Splits the untrimmed line, because trimming could eat tabs that delimit empty fields; the
    // trimmed copy serves only to skip blank lines.
    const QStringList fields = lines[i].split(QLatin1Char('\t'));
    // The dependency field may be empty, but not missing: a layer without dependencies still needs
    // its two tabs in a row. Trimming the last field lets a line end in a carriage return.
    if (fields.size() != 4 || fields[0].isEmpty() || fields[1].isEmpty() ||
        (fields[3].trimmed() != QLatin1String("widgets") && fields[3].trimmed() != QLatin1String("nowidgets"))) {
      Error = QStringLiteral("layering table line %1 is malformed: \"%2\"").arg(i + 1).arg(lines[i]);
      return false;
    }
    TLayer layer;
    layer.Name = fields[0];
    // LayerOf appends its own slash, so a folder kept as "src/A/" would be compared as "src/A//"
    // and match no file.
    layer.Folder = fields[1];
    while (layer.Folder.endsWith(QLatin1Char('/'))) layer.Folder.chop(1);
    layer.Deps = fields[2].split(QLatin1Char(','), Qt::SkipEmptyParts);
    layer.NoWidgets = fields[3].trimmed() == QLatin1String("nowidgets");
    // Looked up before the append, or the layer would find itself.
    if (Find(layer.Name)) {
      Error = QStringLiteral("layering table names %1 twice").arg(layer.Name);
      return false;
    }
    FLayers.append(layer);
  }
  // A second pass, so that a layer may name a dependency declared further down. It also guarantees
  // that Find in the walk below never returns nullptr.
  for (const TLayer& layer : std::as_const(FLayers))
    for (const QString& dep : layer.Deps)
      if (!Find(dep)) {
        Error = QStringLiteral("%1 depends on %2, which the layering table does not declare").arg(layer.Name, dep);
        return false;
      }
  // What each layer reaches: a walk over the dependencies (the table may not be in order).
  for (const TLayer& layer : std::as_const(FLayers)) {
    // Starting with the layer itself is what lets a file include headers of its own library. Since
    // a name is queued only when it is new to the set, dependencies that form a circle still end
    // the walk.
    QSet<QString> reach{layer.Name};
    QStringList pending{layer.Name};
    while (!pending.isEmpty()) {
      const TLayer* current = Find(pending.takeLast());
      for (const QString& dep : current->Deps)
        if (!reach.contains(dep)) {
          reach.insert(dep);
          pending.append(dep);
        }
    }
    FReach.insert(layer.Name, reach);
  }
  return true;
}

// The pointer leads into FLayers and is good only until the next Parse.
const TLayer* TLayering::Find(const QString& Name) const {
  for (const TLayer& layer : FLayers)
    if (layer.Name == Name) return &layer;
  return nullptr;
}

const TLayer* TLayering::LayerOf(const QString& RelPath) const {
  const TLayer* best = nullptr;
  // The added slash keeps "src/Engine" from claiming "src/EngineX/A.cpp". With nested folders the
  // longer path wins, whatever the table order: for a file of src/IDEExplorer/ModuleAnalyzer, 30
  // characters beat the 15 of src/IDEExplorer.
  for (const TLayer& layer : FLayers)
    if (RelPath.startsWith(layer.Folder + QLatin1Char('/')) && (!best || layer.Folder.size() > best->Folder.size()))
      best = &layer;
  return best;
}

QStringList TLayering::Reach(const TLayer& From) const {
  // A QSet has no fixed order; sorting keeps the messages the same from run to run.
  QStringList names = FReach.value(From.Name).values();
  names.sort();
  return names;
}

bool TLayering::MayUse(const TLayer& From, const TLayer& To) const {
  return FReach.value(From.Name).contains(To.Name);
}

QList<TInclude> ParseIncludes(const QString& Text) {
  // Capture 1 is the opening delimiter, which tells angle from quoted, and capture 2 the name. The
  // match is tied to the start of the line but not to its end, so trailing text does no harm.
  static const QRegularExpression includeLine(QStringLiteral(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])"));
  QList<TInclude> result;
  // Lives outside the line loop because a block comment can run over several lines.
  bool inBlockComment = false;
  const QStringList lines = Text.split(QLatin1Char('\n'));
  for (int i = 0; i < lines.size(); ++i) {
    QString line = lines[i];
    // Drop what block comments cover, so that a commented-out include is not read.
    QString code;
    qsizetype pos = 0;
    while (pos < line.size()) {
      if (inBlockComment) {
        const qsizetype end = line.indexOf(QLatin1String("*/"), pos);
        if (end < 0) {
          pos = line.size();
        } else {
          inBlockComment = false;
          pos = end + 2;
        }
      } else {
        const qsizetype start = line.indexOf(QLatin1String("/*"), pos);
        const qsizetype lineComment = line.indexOf(QLatin1String("//"), pos);
        if (lineComment >= 0 && (start < 0 || lineComment < start)) {
          code += line.mid(pos, lineComment - pos);
          break;
        }
        if (start < 0) {
          code += line.mid(pos);
          break;
        }
        // The comment leaves one space, as in C++, so the tokens on both sides do not join.
        code += line.mid(pos, start - pos) + QLatin1Char(' ');
        inBlockComment = true;
        pos = start + 2;
      }
    }
    const QRegularExpressionMatch match = includeLine.match(code);
    if (match.hasMatch()) result.append({i + 1, match.captured(2).trimmed(), match.captured(1) == QLatin1String("<")});
  }
  return result;
}

// Layering is held by reference and must outlive the checker; the header set and the tree
// functions are moved in.
TLayeringChecker::TLayeringChecker(const TLayering& Layering, QSet<QString> WidgetHeaders, TSourceTree Tree)
    : FLayering(Layering), FWidgetHeaders(std::move(WidgetHeaders)), FTree(std::move(Tree)) {}

namespace {

QString FolderOf(const QString& RelPath) {
  const qsizetype slash = RelPath.lastIndexOf(QLatin1Char('/'));
  return slash < 0 ? QString() : RelPath.left(slash + 1);
}

// Folds "a/b/../c" and "./" out of a relative path.
QString Normalized(const QString& RelPath) {
  QStringList parts;
  for (const QString& part : RelPath.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
    if (part == QLatin1String(".")) continue;
    // A ".." removes the part before it, but leading ones stay, as there is nothing to remove.
    // "src/IDEExplorer/ModuleAnalyzer/../Frame.h" becomes "src/IDEExplorer/Frame.h", which LayerOf
    // then assigns to the right folder; unfolded, it would count as ModuleAnalyzer's.
    if (part == QLatin1String("..") && !parts.isEmpty() && parts.last() != QLatin1String(".."))
      parts.removeLast();
    else
      parts.append(part);
  }
  return parts.join(QLatin1Char('/'));
}

QString Quoted(const TInclude& Include) {
  return Include.Angle ? QLatin1Char('<') + Include.Name + QLatin1Char('>')
                       : QLatin1Char('"') + Include.Name + QLatin1Char('"');
}

}  // namespace

QString TLayeringChecker::Resolve(const QString& FromRelPath, const QString& Name) const {
  // For "World/Layouts.h" in src/Engine/K.cpp this tries src/Engine/World/Layouts.h, then
  // src/World/Layouts.h.
  const QString beside = Normalized(FolderOf(FromRelPath) + Name);
  if (FTree.Exists(beside)) return beside;
  const QString underSrc = Normalized(QStringLiteral("src/") + Name);
  if (FTree.Exists(underSrc)) return underSrc;
  return QString();
}

bool TLayeringChecker::IsWidgetHeader(const QString& Name) const {
  if (Name.startsWith(QLatin1String("QtWidgets/"))) return true;
  // The set holds bare file names, so a name with any other folder in front is not looked up.
  return !Name.contains(QLatin1Char('/')) && FWidgetHeaders.contains(Name);
}

// The reference points into FIncludes, and a later call for another file may insert there and move
// it. Callers that go on to other files take a copy, which is cheap as QList shares its data.
const QList<TInclude>& TLayeringChecker::Includes(const QString& RelPath) {
  auto it = FIncludes.find(RelPath);
  if (it == FIncludes.end()) it = FIncludes.insert(RelPath, ParseIncludes(FTree.Read(RelPath)));
  return *it;
}

QString TLayeringChecker::WidgetChain(const QString& RelPath) {
  auto known = FWidgetChains.constFind(RelPath);
  // An empty chain is a stored answer too, so headers without widgets are not walked again.
  if (known != FWidgetChains.constEnd()) return *known;
  if (FInProgress.contains(RelPath)) return QString();  // an include cycle: answered by its first file
  FInProgress.insert(RelPath);
  QString chain;
  const QList<TInclude> includes = Includes(RelPath);
  for (const TInclude& include : includes) {
    if (include.Angle) {
      if (IsWidgetHeader(include.Name)) {
        chain = QStringLiteral("%1:%2 includes %3").arg(RelPath).arg(include.Line).arg(Quoted(include));
        break;
      }
      continue;
    }
    const QString target = Resolve(RelPath, include.Name);
    if (target.isEmpty()) continue;
    const QString inner = WidgetChain(target);
    if (!inner.isEmpty()) {
      // The inner chain goes last, so the message reads from the outermost header down to the
      // widget header.
      chain = QStringLiteral("%1:%2 includes %3, %4").arg(RelPath).arg(include.Line).arg(Quoted(include), inner);
      break;
    }
  }
  FInProgress.remove(RelPath);
  FWidgetChains.insert(RelPath, chain);
  return chain;
}

QStringList TLayeringChecker::CheckFile(const QString& RelPath) {
  QStringList messages;
  const TLayer* own = FLayering.LayerOf(RelPath);
  if (!own) {
    messages.append(QStringLiteral("%1: belongs to no library or program of the layering table "
                                   "(declare its folder with kyx_add_library or kyx_add_program)")
                        .arg(RelPath));
    return messages;
  }
  const QList<TInclude> includes = Includes(RelPath);
  for (const TInclude& include : includes) {
    const QString where = QStringLiteral("%1:%2: includes %3").arg(RelPath).arg(include.Line).arg(Quoted(include));
    if (include.Angle) {
      if (own->NoWidgets && IsWidgetHeader(include.Name))
        messages.append(QStringLiteral("%1, a Qt Widgets header; rule: %2 (%3) must stay free of Qt Widgets")
                            .arg(where, own->Name, own->Folder));
      continue;
    }
    const QString target = Resolve(RelPath, include.Name);
    if (target.isEmpty()) continue;  // generated (moc, version record) or not in the tree
    const TLayer* used = FLayering.LayerOf(target);
    // A tree file in a folder of no layer breaks no reach rule here, but its widget headers are
    // still looked for below.
    if (used && !FLayering.MayUse(*own, *used)) {
      messages.append(QStringLiteral("%1 of %2 (%3); rule: %4 may include only %5")
                          .arg(where, used->Name, used->Folder, own->Name,
                               FLayering.Reach(*own).join(QLatin1String(", "))));
      // Moves on so that one include gives at most one message, even if the forbidden header also
      // brings in widgets.
      continue;
    }
    if (own->NoWidgets) {
      const QString chain = WidgetChain(target);
      if (!chain.isEmpty())
        messages.append(QStringLiteral("%1, which brings in a Qt Widgets header (%2); rule: %3 (%4) must stay "
                                       "free of Qt Widgets")
                            .arg(where, chain, own->Name, own->Folder));
    }
  }
  return messages;
}

}  // namespace kyx::test
