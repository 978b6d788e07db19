#include "Platform/Windows/ShellApi.h"

#include "Platform/Rtl/SharedProcs.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QUrl>

namespace kyx {

namespace {

TSharedProc<TShellOpenProc>& CurrentProc() {
  static TSharedProc<TShellOpenProc> proc;
  return proc;
}

// A URL scheme of two or more characters ("http:", "mailto:"); a single letter before the
// colon is a drive of a Windows path, not a scheme.
bool HasUrlScheme(const QString& Target) {
  static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:"));
  return scheme.match(Target).hasMatch();
}

int OpenUrl(const QUrl& Url) {
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
    return QDesktopServices::openUrl(Url) ? SE_OK : SE_ERR_NOASSOC;
  // The URL is one argument of the program: no shell sees it. A local file goes as its
  // absolute path, so that no name is taken for an option.
  const QString argument = Url.isLocalFile() ? Url.toLocalFile() : Url.toString(QUrl::FullyEncoded);
  return QProcess::startDetached(QStringLiteral("xdg-open"), {argument}) ? SE_OK : SE_ERR_NOASSOC;
}

}  // namespace

int DefaultShellOpen(const QString& Target) {
  if (Target.trimmed().isEmpty()) return SE_ERR_FNF;
  QUrl url;
  if (HasUrlScheme(Target)) {
    url = QUrl(Target, QUrl::TolerantMode);
    if (!url.isValid()) return SE_ERR_FNF;
  } else {
    url = QUrl::fromLocalFile(QFileInfo(Target).absoluteFilePath());
  }
  if (url.isLocalFile()) {
    const QFileInfo info(url.toLocalFile());
    if (!info.exists()) return QFileInfo(info.absolutePath()).isDir() ? SE_ERR_FNF : SE_ERR_PNF;
  }
  return OpenUrl(url);
}

int ShellOpen(const QString& Target) {
  const TShellOpenProc proc = CurrentProc().Get();
  return proc ? proc(Target) : DefaultShellOpen(Target);
}

TShellOpenProc SetShellOpenProc(TShellOpenProc Proc) {
  return CurrentProc().Set(std::move(Proc));
}

}  // namespace kyx
