/*
 * Turns the address lists, texts and attachment paths collected in a TEmail into one TMailMessage
 * and passes it to a hand-over function. SendMailEx checks the list sizes, copies recipients and
 * texts, tests that the attachments exist, and then calls the installed function or, when none is
 * set, DesktopMailHandOver. The installed function is one value shared by all TEmail objects.
 * Result codes go back through Report, which logs a failure and calls OnMapiError before the
 * caller sees the code.
 */
#include "World/Email.h"

#include "World/DebugLog.h"
#include "World/Kyx.Exceptions.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace kyx {

namespace {

const QString SCannotSaveMail = QStringLiteral("Cannot use default session to save MAPI Mail");

TMailHandOver& MailHandOver() {
  static TMailHandOver handOver;
  return handOver;
}

// Percent-encodes an address for a mailto URI; "@" stays readable.
QByteArray EncodeAddress(const QString& Address) { return QUrl::toPercentEncoding(Address, "@"); }

// A comma inside an address is encoded as %2C, so a plain comma in the result only separates two
// addresses. The result is empty when no recipient has the class.
QByteArray EncodeAddresses(const std::vector<TMailRecipient>& Recips, int RecipClass) {
  QByteArray result;
  for (const TMailRecipient& r : Recips) {
    if (r.RecipClass != RecipClass) continue;
    if (!result.isEmpty()) result += ',';
    result += EncodeAddress(r.Address);
  }
  return result;
}

}  // namespace

void SetMailHandOver(TMailHandOver HandOver) { MailHandOver() = std::move(HandOver); }

QStringList XdgEmailArguments(const TMailMessage& Message) {
  QStringList args{QStringLiteral("--utf8")};
  for (const TMailAttachment& a : Message.Files)
    args << QStringLiteral("--attach") << QFileInfo(a.PathName).absoluteFilePath();

  // Without a To recipient the fields follow "mailto:" directly. Encoding turns "&", "=" and "?"
  // inside a value into escapes, so a text cannot start another field: the subject "A & B" becomes
  // "subject=A%20%26%20B".
  QByteArray uri = "mailto:" + EncodeAddresses(Message.Recips, MAPI_TO);
  QList<QByteArray> fields;
  const QByteArray cc = EncodeAddresses(Message.Recips, MAPI_CC);
  const QByteArray bcc = EncodeAddresses(Message.Recips, MAPI_BCC);
  if (!cc.isEmpty()) fields << "cc=" + cc;
  if (!bcc.isEmpty()) fields << "bcc=" + bcc;
  if (!Message.Subject.isEmpty()) fields << "subject=" + QUrl::toPercentEncoding(Message.Subject);
  if (!Message.NoteText.isEmpty()) fields << "body=" + QUrl::toPercentEncoding(Message.NoteText);
  if (!fields.isEmpty()) uri += '?' + fields.join('&');
  args << QString::fromLatin1(uri);
  return args;
}

int DesktopMailHandOver(const TMailMessage& Message, uint32_t /*SendFlags*/) {
  const QString program = QStandardPaths::findExecutable(QStringLiteral("xdg-email"));
  if (program.isEmpty()) return MAPI_E_NOT_SUPPORTED;
  // startDetached does not wait for the program: success means that it started, not that the
  // message was sent.
  return QProcess::startDetached(program, XdgEmailArguments(Message)) ? SUCCESS_SUCCESS : MAPI_E_FAILURE;
}

QString MailErrorMessage(int Code) {
  switch (Code) {
    case SUCCESS_SUCCESS:
      return QStringLiteral("The message was handed to the mail program.");
    case MAPI_E_TOO_MANY_FILES:
      return QStringLiteral("The message has too many attachments.");
    case MAPI_E_TOO_MANY_RECIPIENTS:
      return QStringLiteral("The message has too many recipients.");
    case MAPI_E_ATTACHMENT_NOT_FOUND:
      return QStringLiteral("An attachment of the message was not found.");
    case MAPI_E_NOT_SUPPORTED:
      return QStringLiteral("No mail program was found to hand the message to (the program xdg-email is "
                            "not installed).");
    case MAPI_E_FAILURE:
      return QStringLiteral("The mail program could not be started.");
    default:
      return Format(u"The mail program reported error %d.", {Code});
  }
}

QByteArray Utf8Prefix(const QString& S, int MaxBytes) {
  QByteArray utf8 = S.toUtf8();
  if (utf8.size() <= MaxBytes) return utf8;
  // "aé" is the bytes 61 C3 A9. With MaxBytes 2 the first byte left out is A9, a continuation byte
  // (10xxxxxx), so end steps back to 1 and only "a" remains.
  qsizetype end = MaxBytes;
  // Back to the first byte of the character that does not fit whole.
  while (end > 0 && (static_cast<uint8_t>(utf8[end]) & 0xC0) == 0x80) --end;
  utf8.truncate(end);
  return utf8;
}

QString TruncAttachmentFN(const QString& LongFN) {
  if (LongFN.size() < 13) return LongFN;
  QString result = LongFN;
  const int dot = Pos(u".", result);
  // Pos and Copy count from 1. In "presentation.pptx" the dot is at 13, so the copy starts at 5
  // and gives "entation.pptx"; that is 13 characters, and the next step leaves "ntation.pptx".
  if (dot >= 10) result = Copy(result, dot - 8, static_cast<int>(result.size()));
  if (result.size() > 12) result = result.right(12);
  while (result.startsWith(u'.')) result.remove(0, 1);
  return result;
}

TEmail::TEmail(QObject* AOwner)
    : QObject(AOwner), FAttachment(std::make_unique<TStringList>()), FCC(std::make_unique<TStringList>()),
      FBcc(std::make_unique<TStringList>()), FRecip(std::make_unique<TStringList>()) {}

TEmail::~TEmail() = default;

int TEmail::Report(int Code) {
  if (Code != SUCCESS_SUCCESS) {
    OutputDebugStr(Format(u"TEmail.SendMail: result %d: %s", {Code, MailErrorMessage(Code)}), 0);
    if (OnMapiError) OnMapiError(this, Code);
  }
  return Code;
}

int TEmail::SendMail() { return SendMailEx(false); }

int TEmail::SendMailEx(bool DoSave) {
  if (DoSave) throw EKyxException(SCannotSaveMail);
  // The sum is taken in 64 bits because three int counts could overflow an int. Empty lines count
  // here although they are skipped below.
  if (static_cast<qint64>(FRecip->Count()) + FCC->Count() + FBcc->Count() >= MaxMailRecipients)
    return Report(MAPI_E_TOO_MANY_RECIPIENTS);
  if (FAttachment->Count() >= MaxMailAttachments) return Report(MAPI_E_TOO_MANY_FILES);

  TMailMessage message;
  const std::pair<const TStringList*, int> lists[] = {{FRecip.get(), MAPI_TO}, {FCC.get(), MAPI_CC}, {FBcc.get(), MAPI_BCC}};
  for (const auto& [list, recipClass] : lists) {
    for (int i = 0; i < list->Count(); ++i) {
      const QString line = list->Get(i);
      if (line.isEmpty()) continue;
      message.Recips.push_back({recipClass, QString::fromUtf8(Utf8Prefix(line, MailShortTextBytes))});
    }
  }
  message.Subject = QString::fromUtf8(FSubject);
  message.NoteText = FText;
  message.MessageType = QString::fromUtf8(FMessageType);
  if (Acknowledge) message.Flags |= MAPI_RECEIPT_REQUESTED;

  // A path names the file it names: it is never shortened.
  for (int i = 0; i < FAttachment->Count(); ++i) {
    const QString path = FAttachment->Get(i);
    // The first path that is not a file ends the send before anything is handed over. A folder is
    // refused too, while a link to a file is accepted.
    if (!QFileInfo(path).isFile()) return Report(MAPI_E_ATTACHMENT_NOT_FOUND);
    QString name = ExtractFileName(path);
    if (TruncAttFN) name = TruncAttachmentFN(name);
    message.Files.push_back({path, name});
  }

  const uint32_t sendFlags = (ShowDialog || message.Recips.empty()) ? MAPI_DIALOG : 0;
  const TMailHandOver& handOver = MailHandOver();
  int result;
  try {
    result = handOver ? handOver(message, sendFlags) : DesktopMailHandOver(message, sendFlags);
  } catch (const std::exception& e) {
    // An exception from the hand-over becomes MAPI_E_FAILURE, so it takes the same way through
    // Report as any other failure.
    OutputDebugStr(QStringLiteral("TEmail.SendMail: ") + QString::fromUtf8(e.what()), 0);
    result = MAPI_E_FAILURE;
  }
  return Report(result);
}

}  // namespace kyx
