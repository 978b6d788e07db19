#pragma once
// Qt strings from UTF-8 literals, shared by the test files (one definition for a whole test
// program: its files are compiled in batches).

#include <QString>
#include <QStringList>

#include <ostream>

namespace kyx::test {

inline QString Q(const char* S) { return QString::fromUtf8(S); }

}  // namespace kyx::test

// How the test framework prints a Qt string (quoted UTF-8) and a string list. Found by
// argument-dependent lookup, so they live in the strings' namespace.
inline void PrintTo(const QString& S, std::ostream* Os) { *Os << '"' << S.toStdString() << '"'; }
inline void PrintTo(const QStringList& L, std::ostream* Os) { *Os << '[' << L.join(u'|').toStdString() << ']'; }
