// The documentation parser: comment signatures, reading a prolog into the documentation and the
// one-liner, unwrapping and wrapping, and writing edited documentation back into units through
// the prolog editor of the entity dialogs.
#include "Editing/EditingHooks.h"
#include "Editing/GoldenTextRunner.h"
#include "Editing/JarnexEditors.h"
#include "Editing/KyxPrologEditors.h"
#include "Editing/TextHost/Scripting.h"
#include "Editing/TextHost/TextBufferSynchronizers.h"
#include "Engine/ClassItems.h"
#include "Engine/ModuleItems.h"
#include "Engine/ProcItems.h"
#include "Engine/PropLinks.h"
#include "OptionsModel/JarnexOpts.h"
#include "Wizards/KyxDocHandlers.h"

#include <QScopeGuard>
#include <functional>
#include <gtest/gtest.h>

namespace kyx::test {
namespace doc_parser {

// Checks how the comments above a Pascal declaration are classified, read as documentation and
// one-liner, edited and written back. The direct tests give a parser a scratch item and a list of
// prolog lines, change a reference with SetText, and compare the lines after CommitDocumentation.
// The golden tests run the same cycle on fixture units through DocCase, where a prolog editor
// attaches the references to the item named Target. The options and the Pascal profile are shared
// state, so the fixture resets them before and after each test, and a test must set its profile
// before the prolog is read.
const QString DataFolder = QStringLiteral("../wizards/docparser/");

// The documentation options and the Pascal profile at their defaults.
void ResetDocOptions() {
  // These settings outlive a single test. An option that a new test changes has to be given its
  // default here too, otherwise its value carries over into whichever test runs next.
  TKyxDocumentationOptions* options = KyxDocOptions();
  options->SetApplyWrapped(true);
  options->SetWrapWidth(80);
  options->SetUnwrap(true);
  TKyxDocProfile& profile = options->Profiles(lanPascal);
  profile.SetDocSignature(QStringLiteral("///"));
  profile.SetOneLinerSignature(QStringLiteral("//1"));
  profile.SetOneLinerMode(olmBeforeDoc);
  profile.SetCompactDocumentation(false);
  profile.SetCompactOneLiner(false);
  profile.SetPickupAnyComment(true);
}

// Returns a reference to the shared profile and not a copy, so a setter called on it changes what
// the parser under test works with.
TKyxDocProfile& Profile() { return KyxDocOptions()->Profiles(lanPascal); }

// Replaces a reference's text as a dialog does, and marks it modified.
void SetText(TDocItem* Ref, const QStringList& Lines) {
  // A fatal assertion leaves only this function. It prevents the null dereference below and marks
  // the test as failed, but the caller carries on with its next statement.
  ASSERT_NE(Ref, nullptr);
  Ref->Documentation().Clear();
  Ref->Documentation().AddStrings(Lines);
  Ref->SetModified(true);
}

QStringList ToList(const TStrings& Lines) { return Lines.ToStringList(); }

class KyxDocParserTest : public ModuleEditorTest {
protected:
  void SetUp() override {
    ModuleEditorTest::SetUp();
    ResetDocOptions();
  }
  // Runs after every test, also after those that never called InitializeKyxDocHandlers, so the
  // finalizing call has to cope with handlers that were not initialized. The base class is torn
  // down last, the reverse of SetUp.
  void TearDown() override {
    ResetDocOptions();
    FinalizeKyxDocHandlers();
    ModuleEditorTest::TearDown();
  }

  // A golden case that reads the prolog of "Target" through the prolog editor of the entity
  // dialogs, lets Edit change the item's documentation references, and writes the prolog back.
  TGoldenCase DocCase(const QString& Name, std::function<void()> Setup, std::function<void(TCodeItem*)> Edit) {
    TGoldenCase golden;
    golden.Name = Name;
    // Setup and Edit are captured by value because the command runs later, inside RunGolden, when
    // the parameters of DocCase are gone.
    golden.Command = [this, Setup, Edit](TTextModuleLink& L) {
      InitializeKyxDocHandlers();
      // Setup comes before the prolog editor is built, since building it reads the prolog under
      // the current profile. A signature or mode changed afterwards would not affect what was
      // recognized as documentation.
      if (Setup) Setup();
      TCodeItem* target = FindItem(QStringLiteral("Target"));
      ASSERT_NE(target, nullptr);
      // Declared before the prolog editor, so it is destroyed after it and the batch spans
      // reading, editing and replacing the prolog.
      TModuleEditBatch batch(*L.Editor());
      TKyxPrologEditor prolog(L.Editor(), target);
      // Edit has to run between the construction of the prolog editor, which attaches the
      // documentation references to the item, and Commit, which turns the changed references back
      // into prolog lines.
      if (Edit) Edit(target);
      prolog.Commit(PrologIndentionFromItem);
      // Without a modification the unit is not touched at all. The case in which nothing is edited
      // depends on this check.
      if (prolog.Modified()) L.Editor()->ReplaceProlog(target, *prolog.Prolog());
    };
    return golden;
  }

  // A scratch item for prologs given as lines: declared on the line after the prolog, indented
  // by Indention.
  std::unique_ptr<TCodeItem> ItemBelow(const QStringList& Prolog, int Indention) {
    auto item = TCodeItem::NewItem<TCodeItem>();
    item->SetLineNr(static_cast<int>(Prolog.size()));
    // The prolog begins at the first line of the list; -1 marks an item that has no prolog.
    item->SetPrologLine(Prolog.isEmpty() ? -1 : 0);
    item->SetIndention(Indention);
    return item;
  }
};

// --- signatures -------------------------------------------------------------------------------

struct TSignatureCase {
  const char* Comment;
  // Whether the profile uses one-liners. The same comment can change its class with it: "//1 x" is
  // a one-liner when true and an ordinary comment when false, though its signature is "//1" both
  // times.
  bool OneLiners;
  int Class;
  const char* Signature;
};

TEST_F(KyxDocParserTest, TheSignatureOfACommentGivesItsClass) {
  const TSignatureCase cases[] = {
      {"///x", true, DocClassDocumentation, "///"},
      {"/// Draws.", false, DocClassDocumentation, "///"},
      {"//1 x", true, DocClassOneLiner, "//1"},
      {"//1 x", false, DocClassOther, "//1"},
      {"//--- x", true, DocClassOther, "//---"},
      {"// x", true, DocClassOther, "//"},
      {"{ x }", true, DocClassOther, "{"},
      {"{x}", true, DocClassOther, "{"},
      {"{-- x}", true, DocClassOther, "{--"},
      {"(*! x *)", true, DocClassOther, "(*!"},
      {"(*[1]* x *)", true, DocClassOther, "(*[1]*"},
  };
  // One parser serves all the cases while the mode changes between them, so ExtractDocKind has to
  // consult the profile on each call and must not keep what it found at construction.
  TKyxDocParser parser;
  for (const TSignatureCase& c : cases) {
    SCOPED_TRACE(c.Comment);
    Profile().SetOneLinerMode(c.OneLiners ? olmBeforeDoc : olmDisabled);
    const QString comment = QString::fromUtf8(c.Comment);
    TCommentData data;
    data.CommentKind = comment.startsWith(u'{') ? ckBrace : comment.startsWith(u'(') ? ckParenthesis : ckSlash;
    // An in and out argument: it goes in as the whole comment and comes back cut down to the
    // signature. "(*[1]* x *)" becomes "(*[1]*" and "{x}" becomes "{", so a signature can take in
    // digits and symbols but stops at a blank or a letter.
    QString signature = comment;
    EXPECT_EQ(parser.ExtractDocKind(data, signature), c.Class);
    EXPECT_EQ(signature, QString::fromUtf8(c.Signature));
  }
}

TEST_F(KyxDocParserTest, ChangedProfileSignaturesAreTheOnesFound) {
  Profile().SetDocSignature(QStringLiteral("{!"));
  Profile().SetOneLinerSignature(QStringLiteral("(*1"));
  TKyxDocParser parser;
  TCommentData brace;
  QString signature = QStringLiteral("{! Doc. }");
  EXPECT_EQ(parser.ExtractDocKind(brace, signature), DocClassDocumentation);
  EXPECT_EQ(signature, QStringLiteral("{!"));
  TCommentData parenthesis;
  parenthesis.CommentKind = ckParenthesis;
  // The text has to be set again before each call, because the previous call cut it down to the
  // signature.
  signature = QStringLiteral("(*1 One. *)");
  EXPECT_EQ(parser.ExtractDocKind(parenthesis, signature), DocClassOneLiner);
  // The default signature is a plain comment now.
  TCommentData slash;
  slash.CommentKind = ckSlash;
  signature = QStringLiteral("/// x");
  EXPECT_EQ(parser.ExtractDocKind(slash, signature), DocClassOther);
  EXPECT_EQ(signature, QStringLiteral("///"));
}

// --- reading a prolog -------------------------------------------------------------------------

TEST_F(KyxDocParserTest, ThreeDocLinesAndAOneLinerLineAreTheTwoReferences) {
  const QStringList prolog = {"    //1 Draws the shape.", "    /// Draws the shape on the canvas",
                              "    /// given, at the position", "    /// given."};
  auto item = ItemBelow(prolog, 4);
  TStringList lines;
  lines.AddStrings(prolog);
  TKyxDocParser parser;
  parser.ExtractRelativeDocs(item.get(), &lines, true, 2);
  ASSERT_EQ(parser.BlockCount(), 2);
  TKyxDocItem* doc = parser.DocumentationRef();
  TKyxDocItem* oneLiner = parser.OneLinerRef();
  ASSERT_NE(doc, nullptr);
  ASSERT_NE(oneLiner, nullptr);
  EXPECT_EQ(ToList(doc->Documentation()), QStringList{"Draws the shape on the canvas given, at the position given."});
  EXPECT_EQ(ToList(oneLiner->Documentation()), QStringList{"Draws the shape."});
  EXPECT_EQ(doc->StartPos(), QPoint(4, 1));
  // Positions are column first, then line, both counted from 0. The last line has 4 blanks, "///",
  // a blank and the 6 characters of "given.", which makes 14, so the end column is the one just
  // behind the text.
  EXPECT_EQ(doc->EndPos(), QPoint(14, 3));
  // The signature's characters became blanks: the text stood eight columns in.
  EXPECT_EQ(doc->IndentLevel(), 8);
  EXPECT_FALSE(doc->CreateNew());
  EXPECT_EQ(doc->Kind(), dkDocumentation);
  EXPECT_EQ(oneLiner->Kind(), dkOneLiner);
  // The assign flag makes them the item's own references.
  EXPECT_EQ(item->DocRefs(dkDocumentation), doc);
  EXPECT_EQ(item->DocRefs(dkOneLiner), oneLiner);
  // Reading, joining the lines and assigning the references do not count as a modification;
  // without this, merely opening an item would rewrite its comments.
  EXPECT_FALSE(parser.GetModified());
  // The parser owns the blocks: once it is gone the item refers to none.
  {
    TKyxDocParser other;
    // The second parser takes over the item's references although the first one is still alive.
    other.ExtractRelativeDocs(item.get(), &lines, true, 2);
    EXPECT_EQ(item->DocRefs(dkDocumentation), other.DocumentationRef());
  }
  // The references are cleared, not handed back to the first parser, which still exists here.
  // Whoever reads the item's references must therefore keep the parser that assigned them last.
  EXPECT_EQ(item->DocRefs(dkDocumentation), nullptr);
  EXPECT_EQ(ToList(lines), prolog);
}

TEST_F(KyxDocParserTest, WithoutTheAssignFlagTheItemKeepsItsReferences) {
  const QStringList prolog = {"/// Doc."};
  auto item = ItemBelow(prolog, 0);
  TStringList lines;
  lines.AddStrings(prolog);
  TKyxDocParser parser;
  parser.ExtractRelativeDocs(item.get(), &lines, false, 2);
  EXPECT_EQ(item->DocRefs(dkDocumentation), nullptr);
  ASSERT_NE(parser.DocumentationRef(), nullptr);
  EXPECT_EQ(ToList(parser.DocumentationRef()->Documentation()), QStringList{"Doc."});
}

// The attribute holds "//" inside a string literal, which must be read as part of the string and
// not as the start of a comment. Code between two comments ends a block, whereas a compiler
// directive between them does not, as the tests on writing back show.
TEST_F(KyxDocParserTest, AnAttributeBetweenTwoCommentsSplitsThemIntoTwoBlocks) {
  const QStringList prolog = {"/// First part.", "[Weak('x // y')]", "/// Second part."};
  auto item = ItemBelow(prolog, 0);
  TStringList lines;
  lines.AddStrings(prolog);
  TKyxDocParser parser;
  parser.ExtractRelativeDocs(item.get(), &lines, false, 2);
  // The two blocks, and the two empty references made for the one-liner.
  ASSERT_GE(parser.BlockCount(), 2);
  // Only the references are packed.
  EXPECT_EQ(ToList(parser.Blocks(0)->Documentation()), QStringList{"    First part."});
  EXPECT_EQ(ToList(parser.Blocks(1)->Documentation()), QStringList{"Second part."});
  // The later block of a class is the documentation.
  EXPECT_EQ(parser.DocumentationRef(), parser.Blocks(1));
}

TEST_F(KyxDocParserTest, APlainCommentIsTheDocumentationOnlyWhenPickedUp) {
  const QStringList prolog = {"// short", "{ Draws the", "  shape. }"};
  auto item = ItemBelow(prolog, 0);
  TStringList lines;
  lines.AddStrings(prolog);
  // The two comments have different signatures and do not merge. When picked up, the later one,
  // nearest to the declaration, becomes the documentation and "short" stays out of it. When not
  // picked up, the reference still exists, but it is empty and flagged as one to be created.
  for (const bool pickup : {true, false}) {
    SCOPED_TRACE(pickup);
    Profile().SetPickupAnyComment(pickup);
    TKyxDocParser parser;
    parser.ExtractRelativeDocs(item.get(), &lines, false, 2);
    TKyxDocItem* doc = parser.DocumentationRef();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->CreateNew(), !pickup);
    EXPECT_EQ(ToList(doc->Documentation()), pickup ? QStringList{"Draws the shape."} : QStringList{});
    if (pickup) {
      // The block remembers the signature it was read with, which here is not the "///" of the
      // profile.
      EXPECT_EQ(doc->Signature(), QStringLiteral("{"));
    }
  }
}

// Picking up plain comments is on here, so the unclosed brace would replace "Doc." as the later
// comment if it were accepted. Neither it nor the open string may end the reading with an error or
// hide the comment above them.
TEST_F(KyxDocParserTest, UnreadableTextInThePrologIsNoComment) {
  const QStringList prolog = {"/// Doc.", "'open string", "{ never closed"};
  auto item = ItemBelow(prolog, 0);
  TStringList lines;
  lines.AddStrings(prolog);
  TKyxDocParser parser;
  parser.ExtractRelativeDocs(item.get(), &lines, false, 2);
  EXPECT_EQ(ToList(parser.DocumentationRef()->Documentation()), QStringList{"Doc."});
}

// --- packing, unwrapping and wrapping ---------------------------------------------------------

TEST_F(KyxDocParserTest, UnwrappingJoinsParagraphsAndKeepsTagLinesApart) {
  TStringList lines;
  lines.AddStrings({"A paragraph that is", "  spread over three", "source lines.", "   ", "<para>", "<b>x</b>",
                    "joined to the tag line.", "", "", "Last."});
  // A line that starts with a tag begins a new line, so "<para>" and "<b>x</b>" stay apart, while
  // plain text is joined to the line before it, even a tag line. The line of three blanks counts
  // as empty, and empty lines are kept one for one: the two before "Last." remain two.
  TKyxDocParser::UnwrapStrings(lines);
  EXPECT_EQ(ToList(lines), (QStringList{"A paragraph that is spread over three source lines.", "", "<para>",
                                        "<b>x</b> joined to the tag line.", "", "", "Last."}));
}

TEST_F(KyxDocParserTest, PackingRemovesIndentationAndEmptyLinesAroundTheText) {
  for (const bool unwrap : {true, false}) {
    SCOPED_TRACE(unwrap);
    KyxDocOptions()->SetUnwrap(unwrap);
    TKyxDocItem block;
    block.Documentation().AddStrings({"", "\t   First  ", "      second", "", "  "});
    // With a tab worth 4 columns, "First" stands at column 4 + 3 = 7 and "second" at 6. The
    // smaller value, 6, is the common indentation and is removed, which leaves one blank before
    // "First" when lines are not joined. The single empty line above the text and the two below it
    // are counted and dropped, and the blanks behind "First" go too.
    block.Pack(4);
    EXPECT_EQ(block.IndentLevel(), 6);
    EXPECT_EQ(block.HeadLines(), 1);
    EXPECT_EQ(block.TailLines(), 2);
    EXPECT_EQ(ToList(block.Documentation()), unwrap ? QStringList{"First second"} : (QStringList{" First", "second"}));
  }
}

// The first seven lines have 22 characters each, two over the width. A blank at the break is
// dropped: "Alpha beta gamma" has 16 characters and "delta" moves down. A punctuation mark stays
// at the end of the upper line, as in "Alphabeta(" with 10.
TEST_F(KyxDocParserTest, WrappingBreaksAtBlanksAndPunctuation) {
  KyxDocOptions()->SetWrapWidth(20);
  TStringList input;
  input.AddStrings({"Alpha beta gamma delta", "Alphabeta(gammadeltaxy", "Alphabeta,gammadeltaxy", "Alphabeta;gammadeltaxy",
                    "Alphabeta)gammadeltaxy", "Alphabeta.gammadeltaxy", "Alphabeta:gammadeltaxy", "Short."});
  TKyxDocParser parser;
  TStringList output;
  // Wrapping appends to the output and does not clear it, so text already collected there
  // survives.
  output.Add(QStringLiteral("kept"));
  parser.WrapDocumentation(input, output);
  EXPECT_EQ(ToList(output), (QStringList{"kept", "Alpha beta gamma", "delta", "Alphabeta(", "gammadeltaxy",
                                         "Alphabeta,", "gammadeltaxy", "Alphabeta;", "gammadeltaxy", "Alphabeta)",
                                         "gammadeltaxy", "Alphabeta.", "gammadeltaxy", "Alphabeta:", "gammadeltaxy",
                                         "Short."}));
}

// --- writing back: the prolog table -----------------------------------------------------------

TEST_F(KyxDocParserTest, EditingTheDocumentationOrTheOneLinerRewritesOnlyItsBlock) {
  const QString fixture = DataFolder + QStringLiteral("oneliner.pas");
  EXPECT_TRUE(RunGolden(fixture, DocCase(QStringLiteral("doc"), nullptr, [](TCodeItem* T) {
                          SetText(T->DocRefs(dkDocumentation), {"Paints the shape."});
                        })));
  EXPECT_TRUE(RunGolden(fixture, DocCase(QStringLiteral("oneliner"), nullptr, [](TCodeItem* T) {
                          SetText(T->DocRefs(dkOneLiner), {"Paints."});
                        })));
  // Both in the order of the mode.
  EXPECT_TRUE(RunGolden(fixture, DocCase(
                                     QStringLiteral("afterdoc"), [] { Profile().SetOneLinerMode(olmAfterDoc); },
                                     [](TCodeItem* T) {
                                       SetText(T->DocRefs(dkDocumentation), {"Paints the shape."});
                                       SetText(T->DocRefs(dkOneLiner), {"Paints."});
                                     })));
  EXPECT_TRUE(RunGolden(fixture, DocCase(QStringLiteral("beforedoc"), nullptr, [](TCodeItem* T) {
                          SetText(T->DocRefs(dkDocumentation), {"Paints the shape."});
                          SetText(T->DocRefs(dkOneLiner), {"Paints."});
                        })));
  // Clearing the text removes the block.
  EXPECT_TRUE(RunGolden(fixture, DocCase(QStringLiteral("cleared"), nullptr, [](TCodeItem* T) {
                          // SetText with an empty list still marks the reference as modified. That
                          // is how a removed text differs from one nobody touched.
                          SetText(T->DocRefs(dkDocumentation), {});
                        })));
}

TEST_F(KyxDocParserTest, NothingEditedLeavesTheUnitAsItIs) {
  const QString fixture = DataFolder + QStringLiteral("oneliner.pas");
  // This edit step only looks at the reference and never marks it modified, although the text it
  // sees is already joined into one line. The joined form alone must not lead to a rewrite.
  TGoldenCase golden = DocCase(QStringLiteral("unchanged"), nullptr, [](TCodeItem* T) {
    ASSERT_NE(T->DocRefs(dkDocumentation), nullptr);
    EXPECT_EQ(ToList(T->DocRefs(dkDocumentation)->Documentation()),
              QStringList{"Draws the shape on the canvas given, at the position given."});
  });
  EXPECT_TRUE(RunGolden(fixture, golden));
}

TEST_F(KyxDocParserTest, AModifiedOneLinerCountsOnlyWhenTheProfileUsesOneLiners) {
  const QStringList prolog = {"//1 One.", "/// Doc."};
  auto item = ItemBelow(prolog, 0);
  TStringList lines;
  lines.AddStrings(prolog);
  for (const bool used : {true, false}) {
    SCOPED_TRACE(used);
    Profile().SetOneLinerMode(used ? olmBeforeDoc : olmDisabled);
    TKyxDocParser parser;
    parser.ExtractRelativeDocs(item.get(), &lines, false, 2);
    SetText(parser.OneLinerRef(), {"Changed."});
    EXPECT_EQ(parser.GetModified(), used);
    TStringList written;
    // Each pass writes into a copy, so that the second one reads the original prolog again. The
    // positions found in the original hold for the copy because both have the same lines.
    written.Assign(&lines);
    // Agrees with GetModified: when one-liners are disabled the edit is ignored, the call returns
    // false and the lines stay as they were, even though the reference itself could be changed.
    EXPECT_EQ(parser.CommitDocumentation(item.get(), &written, 2), used);
    EXPECT_EQ(ToList(written), used ? (QStringList{"//1 Changed.", "/// Doc."}) : prolog);
  }
}

TEST_F(KyxDocParserTest, AnAttributeLineKeepsItsPlaceWhenTheSecondBlockIsRewritten) {
  EXPECT_TRUE(RunGolden(DataFolder + QStringLiteral("attribute.pas"),
                        DocCase(
                            QStringLiteral("second"), [] { Profile().SetOneLinerMode(olmDisabled); },
                            [](TCodeItem* T) { SetText(T->DocRefs(dkDocumentation), {"New second part."}); })));
}

TEST_F(KyxDocParserTest, NewDocumentationIsWrittenInTheProfilesLayout) {
  const QString fixture = DataFolder + QStringLiteral("nodoc.pas");
  const QStringList text = {"Paints the shape.", "Second line."};
  auto edit = [text](TCodeItem* T) { SetText(T->DocRefs(dkDocumentation), text); };
  // Compact with a brace signature: the signature and the text on the first line, " }" ending the last.
  EXPECT_TRUE(RunGolden(fixture, DocCase(
                                     QStringLiteral("compact"),
                                     [] {
                                       Profile().SetDocSignature(QStringLiteral("{"));
                                       Profile().SetCompactDocumentation(true);
                                     },
                                     edit)));
  EXPECT_TRUE(RunGolden(fixture, DocCase(
                                     QStringLiteral("compactparen"),
                                     [] {
                                       Profile().SetDocSignature(QStringLiteral("(*!"));
                                       Profile().SetCompactDocumentation(true);
                                     },
                                     edit)));
  // Block: the signature and the end on lines of their own.
  EXPECT_TRUE(RunGolden(fixture, DocCase(
                                     QStringLiteral("block"), [] { Profile().SetDocSignature(QStringLiteral("{")); },
                                     edit)));
  // Slash: every line prefixed; the one-liner first.
  EXPECT_TRUE(RunGolden(fixture, DocCase(QStringLiteral("slash"), nullptr, [text](TCodeItem* T) {
                          SetText(T->DocRefs(dkDocumentation), text);
                          SetText(T->DocRefs(dkOneLiner), {"Paints."});
                        })));
  // Wrapped at 20 columns.
  EXPECT_TRUE(RunGolden(fixture, DocCase(
                                     QStringLiteral("wrapped"), [] { KyxDocOptions()->SetWrapWidth(20); },
                                     [](TCodeItem* T) {
                                       // Far longer than the 20 columns and mostly without blanks
                                       // behind its punctuation, so the text can only be fitted by
                                       // also breaking after the bracket, comma, semicolon, full
                                       // stop and colon.
                                       SetText(T->DocRefs(dkDocumentation),
                                               {"Paints the shape(on the canvas),at a point;or not.Done:yes"});
                                     })));
}

// Text holding the end of a block comment's signature would end the comment early: the commit
// is refused and the unit stays as it was; a slash signature takes the same text.
TEST_F(KyxDocParserTest, TextHoldingTheCommentEndIsRefusedInABlockComment) {
  struct TCase {
    const char* Signature;
    bool Compact;
    const char* Text;
    const char* Message;  // nullptr: written
  };
  // Only the end that belongs to the signature in use is refused: "}" for a brace comment and "*)"
  // for one opened by "(*!". The fourth case therefore writes a "}" into a "(*!" comment, and the
  // last one writes both ends behind "///", where neither has a meaning.
  const TCase cases[] = {
      {"{", false, "Returns the set {A, B}.",
       "The documentation holds \"}\", which would end its { comment early. Remove it or use a documentation "
       "signature starting with //"},
      {"{", true, "Ends with }", "The documentation holds \"}\", which would end its { comment early. Remove it or use "
                                 "a documentation signature starting with //"},
      {"(*!", false, "A smiley *) here",
       "The documentation holds \"*)\", which would end its (*! comment early. Remove it or use a documentation "
       "signature starting with //"},
      {"(*!", false, "Returns the set {A, B}.", nullptr},
      {"///", false, "Returns the set {A, B} *).", nullptr},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Signature + std::string(" ") + c.Text);
    // Each case changes the signature and the layout, so the next has to start from the defaults
    // again. They also bring back the wrap width of 80, which keeps each of these short texts on
    // one line for the search below.
    ResetDocOptions();
    TTextModuleLink& link = Link(DataFolder + QStringLiteral("nodoc.pas"));
    // Taken before any edit, to prove that a refused commit leaves no partial change in the unit.
    const QStringList before = link.Buffer()->ToStringList();
    InitializeKyxDocHandlers();
    Profile().SetDocSignature(QString::fromLatin1(c.Signature));
    Profile().SetCompactDocumentation(c.Compact);
    QString refusal;
    try {
      TCodeItem* target = FindItem(QStringLiteral("Target"));
      ASSERT_NE(target, nullptr);
      TModuleEditBatch batch(*link.Editor());
      TKyxPrologEditor prolog(link.Editor(), target);
      SetText(target->DocRefs(dkDocumentation), {QString::fromLatin1(c.Text)});
      prolog.Commit(PrologIndentionFromItem);
      if (prolog.Modified()) link.Editor()->ReplaceProlog(target, *prolog.Prolog());
    } catch (const EKvToolsException& E) {
      // The exception skips ReplaceProlog, and the prolog editor and the batch are destroyed on
      // the way out. An empty text after the block means that nothing was refused.
      refusal = E.Message();
    }
    if (c.Message) {
      EXPECT_EQ(refusal, QString::fromLatin1(c.Message));
      EXPECT_EQ(link.Buffer()->ToStringList(), before);
    } else {
      EXPECT_EQ(refusal, QString());
      EXPECT_TRUE(link.Buffer()->ToStringList().join(u'\n').contains(QString::fromLatin1(c.Text)));
    }
  }
}

// The default profile already picks up plain comments and has "///" as its signature, so no setup
// step is needed. The old brace signature serves only for reading.
TEST_F(KyxDocParserTest, APickedUpBraceCommentIsWrittenBackWithTheDocSignature) {
  TGoldenCase golden =
      DocCase(QStringLiteral("pickup"), nullptr, [](TCodeItem* T) {
        ASSERT_NE(T->DocRefs(dkDocumentation), nullptr);
        EXPECT_EQ(ToList(T->DocRefs(dkDocumentation)->Documentation()), QStringList{"Draws the shape."});
        SetText(T->DocRefs(dkDocumentation), {"Draws the shape", "in colour."});
      });
  EXPECT_TRUE(RunGolden(DataFolder + QStringLiteral("pickup.pas"), golden));
}

TEST_F(KyxDocParserTest, UnwrappedDocumentationIsEditedAsParagraphs) {
  EXPECT_TRUE(RunGolden(DataFolder + QStringLiteral("unwrap.pas"), DocCase(QStringLiteral("touched"), nullptr, [](TCodeItem* T) {
                          TDocItem* doc = T->DocRefs(dkDocumentation);
                          ASSERT_NE(doc, nullptr);
                          const QStringList read = ToList(doc->Documentation());
                          // The text behind the closing param tag came from a line of its own and
                          // was joined to it, whereas the returns tag starts a new line. The empty
                          // line between the paragraph and the tags is kept.
                          EXPECT_EQ(read, (QStringList{"A paragraph that is spread over three source lines.", "",
                                                       "<param name=\"A\">The first value,</param> joined to its param line.",
                                                       "<returns>The sum.</returns>"}));
                          // Written back as it was read, wrapped at the default width.
                          SetText(doc, read);
                        })));
}

// --- writing back: lines that are not the documentation's ------------------------------------

struct TKeepCase {
  const char* Name;
  QStringList Prolog;
  // The lines are indented by 4, the same value the loop gives to the scratch item, so that new
  // comment lines align with the old ones.
  TOneLinerMode Mode;
  bool EditOneLiner;  // else the documentation
  QStringList Expected;
};

TEST_F(KyxDocParserTest, LinesThatHoldOtherTextSurviveACommit) {
  // New text goes where the first comment of the block stood, and the block's other comments are
  // cut out around whatever lies between them. What shares a line with a comment keeps its column:
  // in "      text. } {$R *.res}" the 13 characters up to the brace and the blank behind it become
  // 14 blanks. Code to the left of a comment keeps its line, and the new text starts on the next
  // one.
  const TKeepCase cases[] = {
      {"a directive between two runs",
       {"    /// First part.", "    {$IFDEF DEBUG}", "    /// Debug part.", "    {$ENDIF}"},
       olmBeforeDoc,
       false,
       {"    /// New text.", "    {$IFDEF DEBUG}", "    {$ENDIF}"}},
      {"a directive between two runs, without one-liners",
       {"    {$IFDEF A}", "    /// First part.", "    {$IFDEF DEBUG}", "    /// Debug part.", "    {$ENDIF}"},
       olmDisabled,
       false,
       {"    {$IFDEF A}", "    /// New text.", "    {$IFDEF DEBUG}", "    {$ENDIF}"}},
      {"code left of the first comment",
       {"    FCount: Integer; /// Old text", "    /// goes on."},
       olmBeforeDoc,
       false,
       {"    FCount: Integer;", "    /// New text."}},
      {"code left of the first comment, without one-liners",
       {"    // other", "    FCount: Integer; /// Old text", "    /// goes on."},
       olmDisabled,
       false,
       {"    // other", "    FCount: Integer;", "    /// New text."}},
      {"an untouched documentation with a directive inside stays in place",
       {"    /// First part.", "    {$IFDEF DEBUG}", "    /// Debug part."},
       olmBeforeDoc,
       true,
       {"    //1 New text.", "    /// First part.", "    {$IFDEF DEBUG}", "    /// Debug part."}},
      {"a brace comment sharing its last line with a directive",
       {"    { Old", "      text. } {$R *.res}"},
       olmBeforeDoc,
       false,
       {"    /// New text.", "              {$R *.res}"}},
      {"an untouched one-liner on its own lines moves above",
       {"    /// Old.", "    //1 One."},
       olmBeforeDoc,
       false,
       {"    //1 One.", "    /// New text."}},
  };
  for (const TKeepCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Profile().SetOneLinerMode(c.Mode);
    auto item = ItemBelow(c.Prolog, 4);
    TStringList lines;
    lines.AddStrings(c.Prolog);
    TKyxDocParser parser;
    parser.ExtractRelativeDocs(item.get(), &lines, false, 2);
    SetText(c.EditOneLiner ? static_cast<TDocItem*>(parser.OneLinerRef()) : parser.DocumentationRef(), {"New text."});
    // The mode also orders the blocks when only one was edited: in the last case the untouched
    // one-liner moves above the new documentation. A documentation with a directive inside is left
    // where it is, since moving it would take its lines out of the directive's reach.
    EXPECT_TRUE(parser.CommitDocumentation(item.get(), &lines, 2));
    EXPECT_EQ(ToList(lines), c.Expected);
  }
}

TEST_F(KyxDocParserTest, TheIndentionGivenIsWrittenInFrontOfEveryLine) {
  Profile().SetDocSignature(QStringLiteral("{"));
  Profile().SetCompactDocumentation(true);
  auto item = ItemBelow({}, 2);
  TStringList lines;
  TKyxDocParser parser;
  parser.ExtractRelativeDocs(item.get(), &lines, false, 2);
  SetText(parser.DocumentationRef(), {"One.", "", "Two."});
  // Overrides the item's own indention of 2. Six blanks and "{ " put "One." at column 8, so "Two."
  // gets eight blanks to align with it. The empty line gets none, and " }" closes the last line
  // because the layout is compact.
  parser.SetIndention(6);
  EXPECT_TRUE(parser.CommitDocumentation(item.get(), &lines, 2));
  EXPECT_EQ(ToList(lines), (QStringList{"      { One.", "", "        Two. }"}));
}

// A directive over lines between the comments of a block stays whole, its blank lines with it,
// when the block is rewritten; a blank line between the comments themselves goes.
TEST_F(KyxDocParserTest, ADirectiveOverLinesInsideTheBlockKeepsItsBlankLines) {
  // All six comment and directive parts form one block up to the declaration. "Changed." takes the
  // place of "First.", and the other two comments disappear together with the empty line between
  // them, while the empty line inside the directive belongs to the directive and stays.
  const QStringList prolog = {"/// First.", "{$IFDEF DOCS", "", "  ALSO}", "/// Second.", "", "/// Third."};
  auto item = ItemBelow(prolog, 0);
  TStringList lines;
  lines.AddStrings(prolog);
  TKyxDocParser parser;
  parser.ExtractRelativeDocs(item.get(), &lines, false, 2);
  ASSERT_NE(parser.DocumentationRef(), nullptr);
  SetText(parser.DocumentationRef(), {"Changed."});
  EXPECT_TRUE(parser.CommitDocumentation(item.get(), &lines, 2));
  EXPECT_EQ(ToList(lines), (QStringList{"/// Changed.", "{$IFDEF DOCS", "", "  ALSO}"}));
}

TEST_F(KyxDocParserTest, ClearingDropsTheReferencesAndTheBlocks) {
  const QStringList prolog = {"//1 One.", "/// Doc."};
  auto item = ItemBelow(prolog, 0);
  TStringList lines;
  lines.AddStrings(prolog);
  TKyxDocParser parser;
  parser.ExtractRelativeDocs(item.get(), &lines, true, 2);
  SetText(parser.DocumentationRef(), {"Changed."});
  // Discards the pending edit along with the blocks. A commit afterwards finds nothing modified,
  // returns false and leaves the lines alone, and the item no longer refers to blocks that are
  // gone.
  parser.ClearDocs();
  EXPECT_EQ(parser.DocumentationRef(), nullptr);
  EXPECT_EQ(parser.OneLinerRef(), nullptr);
  EXPECT_EQ(parser.BlockCount(), 0);
  EXPECT_EQ(item->DocRefs(dkDocumentation), nullptr);
  EXPECT_FALSE(parser.GetModified());
  EXPECT_FALSE(parser.CommitDocumentation(item.get(), &lines, 2));
  EXPECT_EQ(ToList(lines), prolog);
}

// --- end to end: the class member editor ------------------------------------------------------

class KyxDocParserMemberEditTest : public KyxDocParserTest {
protected:
  void SetUp() override {
    KyxDocParserTest::SetUp();
    InitializeJarnexEditors();
    InitializePropLinks();
    // Assigned after the base class has been set up, so that the modules opened by the test get
    // the full editor, whose EditItem leads to the member dialog.
    ModuleEditorFactory() = [](TModuleItem* Module, TEditSynchronizer* Synchronizer) -> std::unique_ptr<TModuleEditor> {
      return std::make_unique<TJarnexEditor>(Module, Synchronizer);
    };
  }
  void TearDown() override {
    // The base class goes first, while the editors and property links are still initialized; these
    // are then finalized in the reverse of the order in which SetUp initialized them.
    KyxDocParserTest::TearDown();
    FinalizePropLinks();
    FinalizeJarnexEditors();
  }
};

TEST_F(KyxDocParserMemberEditTest, AMethodDialogThatChangesTheDocumentationWritesItIntoTheUnit) {
  const QString fixture = DataFolder + QStringLiteral("oneliner.pas");
  TGoldenCase golden;
  golden.Name = QStringLiteral("dialog");
  golden.Script = [this](TScriptedAnswerer&) {
    // Registers the answer in advance: the callback runs when the command below calls EditItem on
    // a method, and stands in for the user at the dialog. It returns true once the edit is made.
    TEditorScripts::Add(etMethodItem, [this](TEditable&) {
      // The dialog's documentation page edits the references the prolog editor attached.
      TCodeItem* target = FindItem(QStringLiteral("Target"));
      // The fatal form of the check returns without a value and cannot be used in a function that
      // returns bool, hence the separate null test that follows.
      EXPECT_NE(target, nullptr);
      if (!target) return false;
      SetText(target->DocRefs(dkDocumentation), {"Paints the shape", "on the canvas given."});
      return true;
    });
  };
  golden.Command = [this](TTextModuleLink& L) {
    InitializeKyxDocHandlers();
    TCodeItem* target = FindItem(QStringLiteral("Target"));
    ASSERT_NE(target, nullptr);
    // No prolog editor or batch is set up here, unlike in DocCase. The dialog's own path has to
    // read the prolog, attach the references and write them back.
    L.Editor()->EditItem(target);
  };
  golden.Verify = [fixture](TTextModuleLink& L) {
    // A single undo must restore the fixture line for line, so the whole edit made through the
    // dialog has to be one operation in the undo history.
    L.Synchronizer()->UndoLastOperation();
    EXPECT_EQ(L.Buffer()->ToStringList(), ReadFixture(fixture).Lines);
  };
  EXPECT_TRUE(RunGolden(fixture, golden));
}

}  // namespace doc_parser
}  // namespace kyx::test
