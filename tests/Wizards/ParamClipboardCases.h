// The parameter clipboard's cases, run on whatever clipboard service is installed: the
// in-memory clipboard (tests/Wizards) and the system clipboard offscreen (tests/WizardForms).
#pragma once

#include "Engine/ParamLists.h"
#include "Platform/Rtl/SysUtils.h"
#include "Platform/Vcl/Clipbrd.h"
#include "World/Kyx.Exceptions.h"
#include "World/Kyx.Messaging.h"
#include "Wizards/ParamListClipbrd.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace kyx::test {

// Answers the questions asked on the message bus with Answer (none: questions are not
// expected, and one fails the test) and records their texts.
class TParamClipAnswerer {
public:
  explicit TParamClipAnswerer(std::optional<TModalResult> Answer) : FAnswer(Answer) {
    FId = TQuestionDialogMessage::Subscribe([this](TObject*, TMessageBase& M) {
      auto& question = static_cast<TQuestionDialogMessage&>(M);
      Asked.append(question.MessageText());
      if (!FAnswer) {
        ADD_FAILURE() << "unexpected question: " << question.MessageText().toStdString();
        return;
      }
      question.SetAnswer(TQuestionAnswer{*FAnswer, false});
    });
  }
  ~TParamClipAnswerer() { TQuestionDialogMessage::Unsubscribe(FId, true); }
  QStringList Asked;

private:
  std::optional<TModalResult> FAnswer;
  int FId = 0;
};

// The block of a text written as UTF-16LE with its terminating zero character.
inline QByteArray Utf16Block(const QString& Text) {
  QByteArray block;
  for (const QChar c : Text) {
    block.append(char(c.unicode() & 0xFF));
    block.append(char(c.unicode() >> 8));
  }
  block.append(2, '\0');
  return block;
}

inline QString PascalFormat() { return QString::fromLatin1(ParamsClipMimeType); }

// A Pascal list parsed from Text.
inline std::unique_ptr<TParamList> ParsedList(const QString& Text) {
  auto list = std::make_unique<TParamList>(lanPascal);
  list->SetText(Text);
  return list;
}

inline void RunParamClipboardCases() {
  SCOPED_TRACE("parameter clipboard");
  // The format exists for Pascal only.
  EXPECT_EQ(ParamsClipFormat(lanPascal), QStringLiteral("application/x-kyx-pascal-parameters"));
  EXPECT_EQ(ParamsClipFormat(lanUndefined), QString());
  EXPECT_STREQ(ParamsClipFormatName, "KYX_PASCAL_PARAMETERS");

  // Copying puts the text and the two-line block, 2 x (24 + 2 + 13 + 2) + 2 bytes.
  {
    const auto source = ParsedList(QStringLiteral("A, B: Integer"));
    ASSERT_EQ(source->Text(), QStringLiteral("A, B: Integer"));
    Clipboard().Clear();
    CopyParametersToClipboard(*source);
    EXPECT_EQ(Clipboard().GetText(), QStringLiteral("A, B: Integer"));
    ASSERT_TRUE(Clipboard().HasFormat(PascalFormat()));
    const QByteArray block = Clipboard().GetData(PascalFormat());
    EXPECT_EQ(block.size(), 84);
    EXPECT_EQ(block, Utf16Block(QStringLiteral("//Language=Object Pascal\r\nA, B: Integer\r\n")));
    EXPECT_TRUE(HasParametersOnClipboard(lanPascal));
    EXPECT_FALSE(HasParametersOnClipboard(lanUndefined));

    // Pasting it round-trips without a question, replacing what the list held.
    TParamClipAnswerer noQuestion(std::nullopt);
    const auto target = ParsedList(QStringLiteral("const S: string"));
    PasteParametersFromClipboard(*target);
    EXPECT_EQ(target->Text(), QStringLiteral("A, B: Integer"));
    ASSERT_EQ(target->Count(), 2);
    EXPECT_EQ(target->Params(1)->Name(), QStringLiteral("B"));
  }

  // Plain text asks first: OK sets the list, Cancel is the silent abort and leaves it.
  struct TPlainCase {
    TModalResult Answer;
    QString Expected;
  };
  for (const TPlainCase& c : {TPlainCase{mrOk, QStringLiteral("X: string; var Y: Double")},
                              TPlainCase{mrCancel, QStringLiteral("Old: Integer")}}) {
    SCOPED_TRACE(int(c.Answer));
    Clipboard().SetText(QStringLiteral("X: string; var Y: Double"));
    EXPECT_FALSE(Clipboard().HasFormat(PascalFormat()));
    EXPECT_TRUE(HasParametersOnClipboard(lanPascal));
    TParamClipAnswerer answerer(c.Answer);
    const auto target = ParsedList(QStringLiteral("Old: Integer"));
    if (c.Answer == mrOk)
      PasteParametersFromClipboard(*target);
    else
      EXPECT_THROW(PasteParametersFromClipboard(*target), EAbort);
    EXPECT_EQ(answerer.Asked, QStringList{QStringLiteral("Paste plain text as Object Pascal parameter list?")});
    EXPECT_EQ(target->Text(), c.Expected);
  }

  // Blocks that are refused leave the list as it was.
  struct TBlockCase {
    const char* Name;
    QByteArray Block;
    QString Error;
  };
  const QString invalid = QStringLiteral("Invalid parameter format");
  const TBlockCase blocks[] = {
      {"third line", Utf16Block(QStringLiteral("//Language=Object Pascal\r\nA: Integer\r\nB: Integer\r\n")), invalid},
      {"one line", Utf16Block(QStringLiteral("//Language=Object Pascal\r\n")), invalid},
      {"no language line", Utf16Block(QStringLiteral("Language=Object Pascal\r\nA: Integer\r\n")), invalid},
      {"odd byte count", QByteArray("/\0/", 3), invalid},
      {"other language", Utf16Block(QStringLiteral("//Language=C#\r\nint a\r\n")),
       QStringLiteral("Cannot convert C# parameters to Object Pascal")},
      {"undefined language", Utf16Block(QStringLiteral("//Language=Default language\r\nA: Integer\r\n")),
       QStringLiteral("Cannot convert Default language parameters to Object Pascal")},
  };
  for (const TBlockCase& c : blocks) {
    SCOPED_TRACE(c.Name);
    Clipboard().SetTextAndData(QStringLiteral("A: Integer"), PascalFormat(), c.Block);
    TParamClipAnswerer noQuestion(std::nullopt);
    const auto target = ParsedList(QStringLiteral("Old: Integer"));
    try {
      PasteParametersFromClipboard(*target);
      ADD_FAILURE() << "accepted";
    } catch (const EKvToolsException& E) {
      EXPECT_EQ(E.Message(), c.Error);
    }
    EXPECT_EQ(target->Text(), QStringLiteral("Old: Integer"));
  }

  // A line that does not parse raises the list's error; the list stays.
  {
    Clipboard().SetTextAndData(QStringLiteral("A + B"), PascalFormat(),
                               Utf16Block(QStringLiteral("//Language=object pascal\r\nA + B\r\n")));
    const auto target = ParsedList(QStringLiteral("Old: Integer"));
    EXPECT_THROW(PasteParametersFromClipboard(*target), EParamListError);
    EXPECT_EQ(target->Text(), QStringLiteral("Old: Integer"));
  }

  // Without text and without the format nothing happens; the undefined language never has any.
  Clipboard().Clear();
  EXPECT_FALSE(HasParametersOnClipboard(lanPascal));
  {
    TParamClipAnswerer noQuestion(std::nullopt);
    const auto target = ParsedList(QStringLiteral("Old: Integer"));
    PasteParametersFromClipboard(*target);
    EXPECT_EQ(target->Text(), QStringLiteral("Old: Integer"));
  }
  Clipboard().SetText(QStringLiteral("A: Integer"));
  EXPECT_FALSE(HasParametersOnClipboard(lanUndefined));
  // Plain text replaces the block.
  EXPECT_FALSE(Clipboard().HasFormat(PascalFormat()));
  EXPECT_TRUE(Clipboard().GetData(PascalFormat()).isEmpty());
}

}  // namespace kyx::test
