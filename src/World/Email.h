// One e-mail message built from lists of recipients and attachments and handed to the
// desktop's mail program, which shows it to the user for sending.
//
// The hand-over runs "xdg-email" directly (never through a shell) with the recipients,
// subject and body inside one percent-encoded mailto URI and each attachment as the value
// of an "--attach" option, so no text of the message is ever read as an option or a
// command. The mail program always shows its compose window. Failures are reported with
// the published Simple MAPI result codes.
#pragma once

#include "Platform/Rtl/Classes.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace kyx {

// Simple MAPI result codes.
inline constexpr int SUCCESS_SUCCESS = 0;
inline constexpr int MAPI_E_FAILURE = 2;
inline constexpr int MAPI_E_TOO_MANY_FILES = 9;
inline constexpr int MAPI_E_TOO_MANY_RECIPIENTS = 10;
inline constexpr int MAPI_E_ATTACHMENT_NOT_FOUND = 11;
inline constexpr int MAPI_E_NOT_SUPPORTED = 26;

// Recipient classes, message flags and send flags.
inline constexpr int MAPI_TO = 1;
inline constexpr int MAPI_CC = 2;
inline constexpr int MAPI_BCC = 3;
inline constexpr uint32_t MAPI_RECEIPT_REQUESTED = 2;
inline constexpr uint32_t MAPI_DIALOG = 8;

// Counts from which a message is refused.
inline constexpr int MaxMailRecipients = 89478486;
inline constexpr int MaxMailAttachments = 89478486;

// Texts of the message are held as UTF-8 of at most this many bytes, cut at a character.
inline constexpr int MailShortTextBytes = 255;

struct TMailRecipient {
  int RecipClass = MAPI_TO;
  QString Address;
};

struct TMailAttachment {
  QString PathName;  // the file to attach
  QString FileName;  // the name the attachment is shown with
};

// The message as it is handed to the mail program.
struct TMailMessage {
  QString Subject;
  QString NoteText;
  QString MessageType;
  uint32_t Flags = 0;
  std::vector<TMailRecipient> Recips;
  std::vector<TMailAttachment> Files;
};

// Hands a message over and returns a Simple MAPI result code. Tests install their own; an
// empty function restores DesktopMailHandOver.
using TMailHandOver = std::function<int(const TMailMessage& Message, uint32_t SendFlags)>;
void SetMailHandOver(TMailHandOver HandOver);

// Starts "xdg-email" (found on PATH) with XdgEmailArguments. MAPI_E_NOT_SUPPORTED when
// there is no such program, MAPI_E_FAILURE when it cannot be started.
int DesktopMailHandOver(const TMailMessage& Message, uint32_t SendFlags);
// "--utf8", then "--attach" and the absolute path of each attachment, then the mailto URI
// that holds the recipients, subject and body.
QStringList XdgEmailArguments(const TMailMessage& Message);

// A sentence that tells the user what a result code means.
QString MailErrorMessage(int Code);

// The UTF-8 form of S cut to at most MaxBytes bytes, never inside a character.
QByteArray Utf8Prefix(const QString& S, int MaxBytes);

// The name shortened towards the 8.3 form: a name shorter than 13 characters stays;
// otherwise, when the first "." is at position 10 or later (1-based), the 8 characters
// before it and the rest are kept; a result longer than 12 characters keeps its last 12;
// leading dots are removed.
QString TruncAttachmentFN(const QString& LongFN);

class TEmail : public QObject {
public:
  explicit TEmail(QObject* AOwner = nullptr);
  ~TEmail() override;

  // SendMailEx(false).
  int SendMail();
  // Builds the message and hands it over; returns the result code (0 for success), after
  // reporting any other code through OnMapiError. DoSave is refused with EKyxException
  // "Cannot use default session to save MAPI Mail".
  int SendMailEx(bool DoSave);

  // The To, CC and BCC addresses, one per line; empty lines are skipped.
  TStringList& Recipient() { return *FRecip; }
  TStringList& CC() { return *FCC; }
  TStringList& Bcc() { return *FBcc; }
  // File paths to attach, one per line; each must name an existing file.
  TStringList& Attachment() { return *FAttachment; }

  // The subject, kept as at most 255 bytes of UTF-8.
  QString Subject() const { return QString::fromUtf8(FSubject); }
  void SetSubject(const QString& Value) { FSubject = Utf8Prefix(Value, MailShortTextBytes); }
  void SetWideSubject(const QString& Value) { SetSubject(Value); }
  const QString& Text() const { return FText; }
  void SetText(const QString& Value) { FText = Value; }
  QString MessageType() const { return QString::fromUtf8(FMessageType); }
  void SetMessageType(const QString& Value) { FMessageType = Utf8Prefix(Value, MailShortTextBytes); }

  // The compose window is always shown here; the flag still goes with the message.
  bool ShowDialog = false;
  // Ask for a read receipt.
  bool Acknowledge = false;
  // Shorten the shown attachment names towards the 8.3 form.
  bool TruncAttFN = false;
  // Called with every result other than 0.
  std::function<void(TEmail* Sender, int ErrorCode)> OnMapiError;

  static QString Version() { return QStringLiteral("2.09.02"); }

private:
  int Report(int Code);

  std::unique_ptr<TStringList> FAttachment;
  std::unique_ptr<TStringList> FCC;
  std::unique_ptr<TStringList> FBcc;
  std::unique_ptr<TStringList> FRecip;
  QByteArray FMessageType;
  QByteArray FSubject;
  QString FText;
};

}  // namespace kyx
