#include "Platform/ToolsAPI/Host/HostFormFile.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <vector>

namespace kyx::ota::host {

namespace {

// The largest form file the host reads.
constexpr qint64 MaxFormFileSize = 64 * 1024 * 1024;

bool IsIdentStart(QChar C) { return C.isLetter() || C == QLatin1Char('_'); }
bool IsIdentChar(QChar C) { return C.isLetterOrNumber() || C == QLatin1Char('_'); }

bool IsIdentifier(QStringView Text) {
  if (Text.isEmpty() || !IsIdentStart(Text[0])) return false;
  for (const QChar C : Text)
    if (!IsIdentChar(C)) return false;
  return true;
}

// An identifier or identifiers joined by full stops.
bool IsQualifiedIdentifier(QStringView Text) {
  if (Text.isEmpty()) return false;
  for (const QStringView Part : Text.split(QLatin1Char('.')))
    if (!IsIdentifier(Part)) return false;
  return true;
}

// An event property: "On" and a capital or more ("OnClick", "OnGetText").
bool IsEventName(QStringView Name) {
  return Name.size() > 2 && Name.startsWith(u"On", Qt::CaseInsensitive) && IsIdentifier(Name);
}

enum class THeaderKind { None, Object, Inherited, Inline };

struct THeader {
  THeaderKind Kind = THeaderKind::None;
  QString Name;
  QString ClassName;
};

// "object Button1: TButton", "inherited Form2: TForm2 [0]", "inline Frame1: TFrame1",
// "object TButton" (unnamed).
THeader ParseHeader(QStringView Line) {
  THeader Header;
  const qsizetype Space = Line.indexOf(QLatin1Char(' '));
  if (Space < 0) return Header;
  const QStringView Word = Line.left(Space);
  THeaderKind Kind = THeaderKind::None;
  if (Word.compare(u"object", Qt::CaseInsensitive) == 0)
    Kind = THeaderKind::Object;
  else if (Word.compare(u"inherited", Qt::CaseInsensitive) == 0)
    Kind = THeaderKind::Inherited;
  else if (Word.compare(u"inline", Qt::CaseInsensitive) == 0)
    Kind = THeaderKind::Inline;
  else
    return Header;
  QStringView Rest = Line.mid(Space + 1).trimmed();
  // The child's position among the inherited ones.
  if (Rest.endsWith(QLatin1Char(']'))) {
    const qsizetype Open = Rest.lastIndexOf(QLatin1Char('['));
    if (Open < 0) return Header;
    Rest = Rest.left(Open).trimmed();
  }
  const qsizetype Colon = Rest.indexOf(QLatin1Char(':'));
  const QStringView Name = Colon < 0 ? QStringView() : Rest.left(Colon).trimmed();
  const QStringView ClassName = Colon < 0 ? Rest : Rest.mid(Colon + 1).trimmed();
  if ((Colon >= 0 && !IsIdentifier(Name)) || !IsQualifiedIdentifier(ClassName)) return Header;
  Header.Kind = Kind;
  Header.Name = Name.toString();
  Header.ClassName = ClassName.toString();
  return Header;
}

// Walks a property value over as many lines as it takes: brackets ( { < open, ) } > close,
// nothing counts inside a quoted string, and a line that ends with "+" goes on in the next.
class TValueScanner {
public:
  // Takes one line of the value; true while the value goes on in the next line.
  bool Take(QStringView Text) {
    bool InString = false;
    QChar Last;
    for (const QChar C : Text) {
      if (C == QLatin1Char('\'')) {
        InString = !InString;
        Last = C;
        continue;
      }
      if (InString) continue;
      if (C == QLatin1Char('(') || C == QLatin1Char('{') || C == QLatin1Char('<'))
        ++FDepth;
      else if ((C == QLatin1Char(')') || C == QLatin1Char('}') || C == QLatin1Char('>')) && FDepth > 0)
        --FDepth;
      if (!C.isSpace()) Last = C;
    }
    return FDepth > 0 || Last == QLatin1Char('+');
  }

private:
  int FDepth = 0;
};

// What one open object gives its children.
struct TOpenObject {
  QString Name;
  QString ChildOwner;  // the owner of the components declared inside it
};

void AddMethod(THostFormModel& Model, const QString& Name) {
  if (!Model.Methods.contains(Name, Qt::CaseInsensitive)) Model.Methods << Name;
}

}  // namespace

std::optional<THostFormModel> ParseFormText(const QByteArray& Text) {
  // A binary form (the stream signature, or a resource file's header) or any text with NULs.
  if (Text.startsWith("TPF0") || Text.startsWith('\xFF') || Text.contains('\0')) return std::nullopt;
  const QString Source = QString::fromUtf8(Text.startsWith("\xEF\xBB\xBF") ? Text.mid(3) : Text);
  const QStringList Lines = Source.split(QLatin1Char('\n'));
  THostFormModel Model;
  std::vector<TOpenObject> Open;
  bool HasRoot = false;
  for (qsizetype I = 0; I < Lines.size(); ++I) {
    const QStringView Line = QStringView(Lines[I]).trimmed();
    if (Line.isEmpty()) continue;
    const THeader Header = ParseHeader(Line);
    if (!HasRoot) {
      // The first line that says anything must open the root.
      if (Header.Kind == THeaderKind::None || Header.Name.isEmpty()) return std::nullopt;
      HasRoot = true;
      // A designed root has an owner of its own, which has none.
      Model.Root = {Header.Name, Header.ClassName, true, QStringLiteral("Application")};
      Open.push_back({Header.Name, Header.Name});
      continue;
    }
    if (Open.empty()) break;  // what follows the root's end is no part of the form
    if (Header.Kind != THeaderKind::None) {
      const QString Owner = Open.back().ChildOwner;
      if (!Header.Name.isEmpty()) Model.Components.push_back({Header.Name, Header.ClassName, true, Owner});
      Open.push_back({Header.Name, Header.Kind == THeaderKind::Inline && !Header.Name.isEmpty() ? Header.Name : Owner});
      continue;
    }
    if (Line.compare(u"end", Qt::CaseInsensitive) == 0) {
      Open.pop_back();
      continue;
    }
    const qsizetype Equals = Line.indexOf(QLatin1Char('='));
    if (Equals < 0) continue;
    const QStringView Name = Line.left(Equals).trimmed();
    const QStringView Value = Line.mid(Equals + 1).trimmed();
    TValueScanner Scanner;
    bool More = Scanner.Take(Value);
    while (More && I + 1 < Lines.size())
      More = Scanner.Take(Lines[++I]);
    const QString& Component = Open.back().Name;
    if (Component.isEmpty() || !IsEventName(Name) || !IsQualifiedIdentifier(Value)) continue;
    TOTAMethodProperty Property{Name.toString(), mvRootMethod, Value.toString()};
    if (Value.contains(QLatin1Char('.')))
      Property.Kind = mvOtherObject;
    else
      AddMethod(Model, Property.Method);
    Model.MethodProperties[Component].append(Property);
  }
  if (!HasRoot) return std::nullopt;
  return Model;
}

QString FormFileBeside(const QString& UnitFileName) {
  const QFileInfo Unit(UnitFileName);
  // A form file opened as text has no form beside it.
  if (Unit.suffix().compare(u"dfm", Qt::CaseInsensitive) == 0 || Unit.suffix().compare(u"lfm", Qt::CaseInsensitive) == 0) return {};
  const QString Base = Unit.path() + QLatin1Char('/') + Unit.completeBaseName();
  for (const char* Extension : {".dfm", ".lfm"}) {
    const QString Candidate = Base + QLatin1String(Extension);
    if (QFileInfo(Candidate).isFile()) return Candidate;
  }
  return {};
}

std::optional<THostFormModel> ReadFormFile(const QString& FileName) {
  QFile File(FileName);
  if (File.size() > MaxFormFileSize || !File.open(QIODevice::ReadOnly)) return std::nullopt;
  return ParseFormText(File.readAll());
}

}  // namespace kyx::ota::host
