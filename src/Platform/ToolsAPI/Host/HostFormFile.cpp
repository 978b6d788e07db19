#include "Platform/ToolsAPI/Host/HostFormFile.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cctype>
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
  bool IsActionList = false;
};

// The text of a string value: quoted pieces ('' an apostrophe), character codes (#39, #$27) and
// "+" between them; nothing when the value is no string.
std::optional<QString> StringValue(QStringView Value) {
  QString Result;
  qsizetype I = 0;
  bool Any = false;
  while (I < Value.size()) {
    const QChar C = Value[I];
    if (C.isSpace() || C == QLatin1Char('+')) {
      ++I;
    } else if (C == QLatin1Char('\'')) {
      ++I;
      for (;;) {
        if (I >= Value.size()) return std::nullopt;
        if (Value[I] == QLatin1Char('\'')) {
          if (I + 1 < Value.size() && Value[I + 1] == QLatin1Char('\'')) {
            Result += QLatin1Char('\'');
            I += 2;
            continue;
          }
          ++I;
          break;
        }
        Result += Value[I++];
      }
      Any = true;
    } else if (C == QLatin1Char('#')) {
      ++I;
      const bool Hex = I < Value.size() && Value[I] == QLatin1Char('$');
      if (Hex) ++I;
      const qsizetype Start = I;
      while (I < Value.size() && (Hex ? isxdigit(Value[I].unicode()) != 0 : Value[I].isDigit())) ++I;
      bool Ok = false;
      const uint Code = Value.mid(Start, I - Start).toUInt(&Ok, Hex ? 16 : 10);
      if (!Ok || Code > 0x10FFFF) return std::nullopt;
      const char32_t Point = Code;
      Result += QString::fromUcs4(&Point, 1);
      Any = true;
    } else {
      return std::nullopt;
    }
  }
  if (!Any) return std::nullopt;
  return Result;
}

bool IsActionListClass(const QString& ClassName) { return ClassName.endsWith(u"ActionList", Qt::CaseInsensitive); }

// The properties of the form tree a component's line may set.
void TakeProperty(THostFormModel& Model, const QString& Component, QStringView Name, QStringView Value) {
  TOTAComponentFacts& Facts = Model.Facts[Component];
  if (Name.compare(u"Caption", Qt::CaseInsensitive) == 0) {
    if (const auto Text = StringValue(Value)) Facts.Text = *Text;
  } else if (Name.compare(u"Category", Qt::CaseInsensitive) == 0) {
    if (const auto Text = StringValue(Value)) Facts.Category = *Text;
  } else if (Name.compare(u"ShortCut", Qt::CaseInsensitive) == 0) {
    bool Ok = false;
    const uint Code = Value.toUInt(&Ok);
    if (Ok && Code <= 0xFFFF) Facts.ShortCut = static_cast<std::uint16_t>(Code);
  } else if (Name.compare(u"Action", Qt::CaseInsensitive) == 0 && IsQualifiedIdentifier(Value)) {
    // An action of another module ("DataModule1.actSave") is named by its last part.
    Facts.Action = Value.mid(Value.lastIndexOf(QLatin1Char('.')) + 1).toString();
  }
}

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
      Model.Facts[Header.Name].IsWindowed = true;
      Open.push_back({Header.Name, Header.Name});
      continue;
    }
    if (Open.empty()) break;  // what follows the root's end is no part of the form
    if (Header.Kind != THeaderKind::None) {
      const TOpenObject Enclosing = Open.back();
      const QString Owner = Enclosing.ChildOwner;
      const bool IsList = IsActionListClass(Header.ClassName);
      if (!Header.Name.isEmpty()) {
        Model.Components.push_back({Header.Name, Header.ClassName, true, Owner});
        TOTAComponentFacts& Facts = Model.Facts[Header.Name];
        Facts.IsActionList = IsList;
        if (Enclosing.IsActionList) {
          // An action of the enclosing list.
          Facts.ActionList = Enclosing.Name;
          Facts.IsCustomAction = Header.ClassName.compare(u"TBasicAction", Qt::CaseInsensitive) != 0 &&
                                 Header.ClassName.compare(u"TContainedAction", Qt::CaseInsensitive) != 0;
        } else if (!Enclosing.Name.isEmpty()) {
          // A component nested in another is its child; the enclosing one holds controls.
          Facts.Parent = Enclosing.Name;
          Model.Facts[Enclosing.Name].IsWindowed = true;
        }
      }
      Open.push_back({Header.Name, Header.Kind == THeaderKind::Inline && !Header.Name.isEmpty() ? Header.Name : Owner,
                      IsList && !Header.Name.isEmpty()});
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
    QString FullValue = Value.toString();
    while (More && I + 1 < Lines.size()) {
      More = Scanner.Take(Lines[++I]);
      FullValue += QLatin1Char(' ') + Lines[I].trimmed();
    }
    const QString& Component = Open.back().Name;
    if (Component.isEmpty()) continue;
    TakeProperty(Model, Component, Name, FullValue);
    if (!IsEventName(Name) || !IsQualifiedIdentifier(Value)) continue;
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
