/*
 * Turns marked text files into editor state and checks the outcome against golden texts. A test
 * reads a fixture, loads its lines into a buffer, then applies its marks to the editor over that
 * buffer, in this order because marks are positions in those lines. After the edit, SameGolden
 * compares text first, then cursor and selection. The snippet helpers work on global stores, so a
 * type has to be defined by a reset before a snippet can be added to it.
 */
#include "EditingTestSupport.h"

#include "Editing/EditorInterfaces.h"
#include "Editing/TextHost/TextEditorInterfaces.h"
#include "Engine/CodeSnippets.h"
#include "support/TempDir.h"

#include <QFile>

namespace kyx::test {

TFixture ReadFixture(const QString& RelativePath) {
  QFile file(TestDataDir() + QStringLiteral("/editing/") + RelativePath);
  // Throwing with the full path keeps a missing file from passing as an empty fixture.
  if (!file.open(QIODevice::ReadOnly)) throw Exception(QStringLiteral("Cannot read fixture ") + file.fileName());
  return ParseFixture(QString::fromUtf8(file.readAll()));
}

TFixture ReadExpected(const QString& FixturePath, const QString& CaseName) {
  const qsizetype slash = FixturePath.lastIndexOf(u'/');
  const qsizetype dot = FixturePath.lastIndexOf(u'.');
  // A dot counts only after the last slash, so a dotted folder name is not cut. Without slash and
  // dot both indexes are -1 and the path stays whole.
  const QString stem = dot > slash ? FixturePath.left(dot) : FixturePath;
  return ReadFixture(stem + u'.' + CaseName + QStringLiteral(".pas"));
}

void LoadLines(const TFixture& Fixture, TStrings& Buffer) {
  // AddStrings appends, so old lines have to go first.
  Buffer.Clear();
  Buffer.AddStrings(Fixture.Lines);
}

void ApplyMarks(const TFixture& Fixture, TTextEditorInterface& Editor) {
  // Clearing first leaves nothing from earlier marks when the fixture has none.
  Editor.ClearSelection();
  Editor.ClearCursor();
  // The selection comes first because SetSelRect moves the cursor to the selection's end; the
  // other order would lose a separate cursor mark. SetCursor takes the line before the column,
  // hence Y before X.
  if (Fixture.Selection) Editor.SetSelRect(*Fixture.Selection);
  if (Fixture.Cursor) Editor.SetCursor(Fixture.Cursor->Y, Fixture.Cursor->X);
}

::testing::AssertionResult SameLines(const QStringList& Expected, const QStringList& Actual) {
  // Comparing the common part first reports a changed text ahead of a differing line count and
  // keeps both indexes in range.
  const qsizetype n = std::min(Expected.size(), Actual.size());
  for (qsizetype i = 0; i < n; ++i)
    if (Expected[i] != Actual[i])
      return ::testing::AssertionFailure() << "line " << i << " differs:\n  expected \"" << Expected[i].toStdString()
                                           << "\"\n  actual   \"" << Actual[i].toStdString() << '"';
  if (Expected.size() != Actual.size()) {
    auto failure = ::testing::AssertionFailure();
    failure << "expected " << Expected.size() << " lines, got " << Actual.size();
    // Here n is the shorter length, so only the longer list has an element n: with 2 lines
    // expected and 1 found, Expected[1] is the first missing line.
    if (Actual.size() > n) failure << "; first extra line " << n << ": \"" << Actual[n].toStdString() << '"';
    else failure << "; first missing line " << n << ": \"" << Expected[n].toStdString() << '"';
    return failure;
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult SameLines(const QStringList& Expected, const TStrings& Actual) {
  return SameLines(Expected, Actual.ToStringList());
}

}  // namespace kyx::test

namespace kyx::test {

namespace {

std::string PositionText(int Line, int Column) { return std::to_string(Line) + ":" + std::to_string(Column); }

// Start and end as line:column, so TRect{2, 0, 10, 1} reads "0:2-1:10".
std::string RectText(const TRect& R) { return PositionText(R.Top, R.Left) + "-" + PositionText(R.Bottom, R.Right); }

}  // namespace

::testing::AssertionResult SameGolden(const TFixture& Expected, const TStrings& Buffer, TEditorInterface& Editor) {
  ::testing::AssertionResult lines = SameLines(Expected.Lines, Buffer);
  // A text difference wins, and without marks the editor is not asked at all.
  if (!lines || (!Expected.Cursor && !Expected.Selection)) return lines;
  int line, column;
  const bool hasCursor = Editor.GetCursorPos(line, column);
  // The line and column are uninitialised when there is no cursor; the test of hasCursor before
  // them keeps them from being read.
  if (Expected.Cursor && (!hasCursor || line != Expected.Cursor->Y || column != Expected.Cursor->X))
    return ::testing::AssertionFailure() << "cursor expected at " << PositionText(Expected.Cursor->Y, Expected.Cursor->X)
                                         << ", is " << (hasCursor ? PositionText(line, column) : std::string("none"));
  TRect selection;
  const bool hasSelection = Editor.GetSelRect(selection);
  // Presence has to agree both ways, so a text with only a cursor mark demands that nothing is
  // selected. Once presence agrees, hasSelection also guarantees that the expected value can be
  // dereferenced.
  if (Expected.Selection.has_value() != hasSelection || (hasSelection && !(selection == *Expected.Selection)))
    return ::testing::AssertionFailure() << "selection expected "
                                         << (Expected.Selection ? RectText(*Expected.Selection) : std::string("none"))
                                         << ", is " << (hasSelection ? RectText(selection) : std::string("none"));
  return ::testing::AssertionSuccess();
}

void ResetSnippetStores() {
  FinalizeCodeSnippets();
  InitializeCodeSnippets();
  TCodeSnippetStore& store = CodeSnippetStores().SnippetStore(lanPascal);
  TCodeSnippetType* methods = store.DefineSnippetType(MethodImplementationSnippetType());
  // The predefined bodies below name macros from this list, so the spellings have to stay in step.
  methods->SetMacros({QStringLiteral("Classname"), QStringLiteral("TrimmedClassName"), QStringLiteral("MemberName"),
                      QStringLiteral("CallParams"), QStringLiteral("ReturnType"), QStringLiteral("CallInheritedMethod"),
                      QStringLiteral("DefaultMethodBody")});
  methods->AddPredefinedSnippet(QStringLiteral("Default method body"), QStringLiteral("<!DefaultMethodBody!>"));
  methods->AddPredefinedSnippet(QStringLiteral("Call inherited / base method"), QStringLiteral("<!CallInheritedMethod!>"));
  store.DefineSnippetType(PropertyGetterSnippetType());
  store.DefineSnippetType(PropertySetterSnippetType());
}

void AddPascalSnippet(const QString& TypeName, const QString& Name, const QString& Code) {
  TCodeSnippetType* type = CodeSnippetStores().SnippetStore(lanPascal).SnippetTypeByName(TypeName);
  // ASSERT_NE returns from this helper only, which therefore has to be void; the calling test runs
  // on after the failure.
  ASSERT_NE(type, nullptr) << TypeName.toStdString();
  type->AddPredefinedSnippet(Name, Code);
}

}  // namespace kyx::test
