// The shell-open service: opens a document, file or URL with the desktop's handler and
// answers as ShellExecute does: above 32 on success, else an error code (2 a local file that
// does not exist, 3 its folder does not exist, 31 nothing opens it). World/FileUtil's
// ShellExecuteErrorMsg gives the message of a code.
//
// Under a GUI application the desktop services open the target; otherwise "xdg-open" is
// started with the target as its one argument (never through a shell). Tests install a
// recording fake in its place.
#pragma once

#include <QString>
#include <functional>

namespace kyx {

inline constexpr int SE_ERR_FNF = 2;       // file not found
inline constexpr int SE_ERR_PNF = 3;       // path not found
inline constexpr int SE_ERR_NOASSOC = 31;  // no application associated
// What a successful open answers (any value above 32 means success).
inline constexpr int SE_OK = 42;

// Opens Target: a URL with a scheme ("https://...", "mailto:...", "file:///...") or a local
// file or folder name (relative names are taken from the current folder). A local target
// that does not exist is not handed to the desktop.
int ShellOpen(const QString& Target);

// How ShellOpen opens: Target as the caller gave it; the ShellExecute-like code.
using TShellOpenProc = std::function<int(const QString& Target)>;
// Installs Proc (an empty function: the default) and returns the one it replaces.
TShellOpenProc SetShellOpenProc(TShellOpenProc Proc);
// The default: the checks and desktop hand-over described above.
int DefaultShellOpen(const QString& Target);

}  // namespace kyx
