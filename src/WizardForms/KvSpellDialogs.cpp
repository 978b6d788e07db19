/*
 * Builds the spell checker's two windows and turns what the user does in them into commands or
 * into values to read back. The check dialog decides nothing itself: its owner fills it with
 * ShowWord, and the buttons, a double click on a suggestion and closing the window all go through
 * Choose to the OnAction handler. The options dialog works on its own copy of the options and
 * words, so nothing changes outside it until the caller reads Options and CustomWords. Its edit
 * field, word list and two buttons are kept in step by UpdateButtons.
 */
#include "WizardForms/KvSpellDialogs.h"

#include "World/AppExceptions.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

#include <iterator>

namespace kyx {

// --- TKvSpellCheckDialog ----------------------------------------------------------------------

namespace {

struct TCommand {
  TSpellCheckAction Action;
  const char* Caption;
  const char* Name;
};

// The row order is both the order of the buttons from top to bottom and the index into FButtons,
// which Button relies on. The letters after "&" differ from each other and from those of the three
// field labels (N, H, S), so a new caption needs a letter still free.
const TCommand Commands[] = {
    {caIgnore, "&Ignore", "IgnoreBtn"},      {caIgnoreAll, "I&gnore All", "IgnoreAllBtn"},
    {caChange, "&Change", "ChangeBtn"},      {caChangeAll, "Change A&ll", "ChangeAllBtn"},
    {caAdd, "&Add", "AddBtn"},               {caUndo, "&Undo", "UndoBtn"},
    {caCancel, "Cancel", "CancelBtn"},
};

}  // namespace

TKvSpellCheckDialog::TKvSpellCheckDialog(QWidget* AOwner) : TFormEx(AOwner) {
  setObjectName(QStringLiteral("SpellCheckDialog"));
  setWindowTitle(QStringLiteral("Check Spelling"));
  setModal(false);

  auto* notFound = new QLabel(QStringLiteral("&Not in dictionary:"), this);
  FContextView = new QTextEdit(this);
  FContextView->setObjectName(QStringLiteral("ContextView"));
  FContextView->setReadOnly(true);
  FContextView->setAcceptRichText(false);
  FContextView->setMinimumHeight(60);
  // A label cannot take the focus, so its Alt key goes to the buddy.
  notFound->setBuddy(FContextView);

  auto* changeTo = new QLabel(QStringLiteral("C&hange to:"), this);
  FChangeToEdit = new QLineEdit(this);
  FChangeToEdit->setObjectName(QStringLiteral("ChangeToEdit"));
  changeTo->setBuddy(FChangeToEdit);

  auto* suggestions = new QLabel(QStringLiteral("&Suggestions:"), this);
  FSuggestionList = new QListWidget(this);
  FSuggestionList->setObjectName(QStringLiteral("SuggestionList"));
  suggestions->setBuddy(FSuggestionList);
  // The list also reports an empty text when it is left without a current row; the test keeps that
  // from wiping what stands in the edit field.
  connect(FSuggestionList, &QListWidget::currentTextChanged, this, GuardedSlot([this](const QString& Text) {
            if (!Text.isEmpty()) FChangeToEdit->setText(Text);
          }));
  connect(FSuggestionList, &QListWidget::itemDoubleClicked, this, GuardedSlot([this] { Choose(caChange); }));

  auto* buttons = new QVBoxLayout;
  for (const TCommand& command : Commands) {
    auto* button = new QPushButton(QString::fromLatin1(command.Caption), this);
    button->setObjectName(QString::fromLatin1(command.Name));
    // In a dialog a push button is auto-default, so the focused one would take over Enter.
    // Switching this off leaves Enter with the one default button, Change.
    button->setAutoDefault(false);
    // Copied by value into the slot, so each button keeps its own command after the loop has
    // ended.
    const TSpellCheckAction action = command.Action;
    connect(button, &QPushButton::clicked, this, GuardedSlot([this, action] { Choose(action); }));
    // The stretch goes in just before Cancel and pushes it to the bottom, away from the other
    // commands.
    if (action == caCancel) buttons->addStretch(1);
    buttons->addWidget(button);
    FButtons.append(button);
  }
  // This has to follow the loop, because Button finds nothing while FButtons is still empty.
  Button(caChange)->setDefault(true);

  auto* fields = new QVBoxLayout;
  fields->addWidget(notFound);
  fields->addWidget(FContextView, 1);
  fields->addWidget(changeTo);
  fields->addWidget(FChangeToEdit);
  fields->addWidget(suggestions);
  fields->addWidget(FSuggestionList, 2);

  auto* layout = new QHBoxLayout(this);
  layout->addLayout(fields, 1);
  layout->addLayout(buttons);
  resize(460, 300);
}

// The widgets are children of the dialog and are deleted by Qt with it, so the pointers kept here
// need no cleanup.
TKvSpellCheckDialog::~TKvSpellCheckDialog() = default;

// Looks up the row of Action and takes the button at the same index: caChange is row 2, so it
// answers FButtons[2]. An action without a row gives null.
QPushButton* TKvSpellCheckDialog::Button(TSpellCheckAction Action) const {
  for (qsizetype i = 0; i < qsizetype(std::size(Commands)); ++i)
    if (Commands[i].Action == Action) return FButtons.value(i);
  return nullptr;
}

QString TKvSpellCheckDialog::ChangeTo() const { return FChangeToEdit->text(); }

// Range counts QChars from the start of Line: with "a teh cat", Start 2 and Length 3 the word is
// "teh". The range should lie within Line, since the same numbers position the cursor below.
void TKvSpellCheckDialog::ShowWord(const QString& Line, TSpellWordRange Range, const QStringList& Suggestions,
                                   bool CanUndo) {
  FWord = Line.mid(Range.Start, Range.Length);
  FContextView->setPlainText(Line);
  QTextCursor cursor(FContextView->document());
  cursor.setPosition(int(Range.Start));
  // Keeping the anchor at Start makes this second move a selection, from 2 to 5 in the example.
  cursor.setPosition(int(Range.Start + Range.Length), QTextCursor::KeepAnchor);
  QTextCharFormat format;
  format.setForeground(Qt::red);
  format.setFontWeight(QFont::Bold);
  // The format is applied through a separate cursor, so the word is coloured without appearing as
  // selected text in the view.
  cursor.mergeCharFormat(format);
  FContextView->setTextCursor(QTextCursor(FContextView->document()));
  FContextView->ensureCursorVisible();
  {
    // Filling the list changes its current row, which would write into the edit field through
    // currentTextChanged. With the signals blocked, the field is set once, below, and in the same
    // way with or without suggestions.
    const QSignalBlocker blocker(FSuggestionList);
    FSuggestionList->clear();
    FSuggestionList->addItems(Suggestions);
    if (!Suggestions.isEmpty()) FSuggestionList->setCurrentRow(0);
  }
  FChangeToEdit->setText(Suggestions.isEmpty() ? FWord : Suggestions.front());
  Button(caChange)->setEnabled(true);
  Button(caUndo)->setEnabled(CanUndo);
  // With the whole text selected, typing replaces the proposal at once and Enter accepts it
  // through the default button.
  FChangeToEdit->setFocus();
  FChangeToEdit->selectAll();
}

// Only reports the command; it does not close the window, not even for caCancel. Without a handler
// nothing happens.
void TKvSpellCheckDialog::Choose(TSpellCheckAction Action) {
  if (OnAction) OnAction(Action);
}

// The handler runs before the window is hidden, so it can still read the word and the edit field.
// It must not answer caCancel by calling reject(), which would lead straight back here.
void TKvSpellCheckDialog::reject() {
  Choose(caCancel);
  TFormEx::reject();
}

// --- TKvSpellOptionsDialog --------------------------------------------------------------------

TKvSpellOptionsDialog::TKvSpellOptionsDialog(TKvSpellOptions Options, const QString& UserOptionCaption,
                                             const QStringList& CustomWords, const QString& DictionaryText,
                                             QWidget* AOwner)
    : TWizardDialog(AOwner), FOptions(Options) {
  setObjectName(QStringLiteral("SpellingOptionsDialog"));
  setWindowTitle(QStringLiteral("Spelling Options"));

  auto* optionsGroup = new QGroupBox(QStringLiteral("Options"), this);
  FAllowConcatenatedCheck = new QCheckBox(UserOptionCaption, optionsGroup);
  FAllowConcatenatedCheck->setObjectName(QStringLiteral("AllowConcatenatedCheck"));
  FAllowConcatenatedCheck->setChecked(Options.Contains(soAllowConcatenated));
  FDictionaryLabel = new QLabel(DictionaryText, optionsGroup);
  FDictionaryLabel->setObjectName(QStringLiteral("DictionaryLabel"));
  FDictionaryLabel->setWordWrap(true);
  auto* optionsLayout = new QVBoxLayout(optionsGroup);
  optionsLayout->addWidget(FAllowConcatenatedCheck);
  optionsLayout->addWidget(FDictionaryLabel);

  auto* customGroup = new QGroupBox(QStringLiteral("Custom dictionary"), this);
  FNewWordEdit = new QLineEdit(customGroup);
  FNewWordEdit->setObjectName(QStringLiteral("NewWordEdit"));
  FNewWordEdit->setPlaceholderText(QStringLiteral("Word to add"));
  FAddWordBtn = new QPushButton(QStringLiteral("&Add"), customGroup);
  FAddWordBtn->setObjectName(QStringLiteral("AddWordBtn"));
  FAddWordBtn->setAutoDefault(false);
  FCustomWordList = new QListWidget(customGroup);
  FCustomWordList->setObjectName(QStringLiteral("CustomWordList"));
  FCustomWordList->setSelectionMode(QAbstractItemView::ExtendedSelection);
  // Words stay sorted as they are added, so CustomWords gives them back in sorted order, not in
  // the order passed in.
  FCustomWordList->setSortingEnabled(true);
  FCustomWordList->addItems(CustomWords);
  FRemoveWordBtn = new QPushButton(QStringLiteral("&Remove"), customGroup);
  FRemoveWordBtn->setObjectName(QStringLiteral("RemoveWordBtn"));
  FRemoveWordBtn->setAutoDefault(false);
  auto* customLayout = new QGridLayout(customGroup);
  customLayout->addWidget(FNewWordEdit, 0, 0);
  customLayout->addWidget(FAddWordBtn, 0, 1);
  customLayout->addWidget(FCustomWordList, 1, 0, 2, 1);
  customLayout->addWidget(FRemoveWordBtn, 1, 1, Qt::AlignTop);

  connect(FNewWordEdit, &QLineEdit::textChanged, this, GuardedSlot([this] { UpdateButtons(); }));
  connect(FNewWordEdit, &QLineEdit::returnPressed, this, GuardedSlot([this] { AddWord(); }));
  connect(FAddWordBtn, &QPushButton::clicked, this, GuardedSlot([this] { AddWord(); }));
  connect(FRemoveWordBtn, &QPushButton::clicked, this, GuardedSlot([this] { RemoveWords(); }));
  connect(FCustomWordList, &QListWidget::itemSelectionChanged, this, GuardedSlot([this] { UpdateButtons(); }));

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(optionsGroup);
  layout->addWidget(customGroup, 1);
  AddButtonRow(layout);
  // The signals above come only on a change, so the first state is set by hand: nothing typed and
  // nothing selected disables both buttons.
  UpdateButtons();
  RestorePlacement(420, 380);
}

TKvSpellOptionsDialog::~TKvSpellOptionsDialog() = default;

TKvSpellOptions TKvSpellOptionsDialog::Options() const {
  // Starts from the options passed in, so those without a check box here come back unchanged.
  TKvSpellOptions options = FOptions;
  if (FAllowConcatenatedCheck->isChecked())
    options.Include(soAllowConcatenated);
  else
    options.Exclude(soAllowConcatenated);
  return options;
}

QStringList TKvSpellOptionsDialog::CustomWords() const {
  QStringList words;
  for (int i = 0; i < FCustomWordList->count(); ++i) words.append(FCustomWordList->item(i)->text());
  return words;
}

// Enter in the edit field also leads here while the Add button is disabled, so the test of
// UpdateButtons is repeated; keep the two alike. " foo " is added as "foo", while "foo bar" is
// refused and stays in the field.
void TKvSpellOptionsDialog::AddWord() {
  const QString word = FNewWordEdit->text().trimmed();
  if (word.isEmpty() || word.contains(u' ')) return;
  // The match is case-sensitive, so "Foo" and "foo" can both be listed.
  if (FCustomWordList->findItems(word, Qt::MatchExactly).isEmpty()) FCustomWordList->addItem(word);
  // Clearing happens for a repeated word too, and its textChanged signal disables Add again.
  FNewWordEdit->clear();
}

// Deleting an item takes it out of its list widget. selectedItems returns a separate list of
// pointers, so the deletions do not disturb the loop over it.
void TKvSpellOptionsDialog::RemoveWords() { qDeleteAll(FCustomWordList->selectedItems()); }

void TKvSpellOptionsDialog::UpdateButtons() {
  const QString word = FNewWordEdit->text().trimmed();
  FAddWordBtn->setEnabled(!word.isEmpty() && !word.contains(u' '));
  FRemoveWordBtn->setEnabled(!FCustomWordList->selectedItems().isEmpty());
}

}  // namespace kyx
