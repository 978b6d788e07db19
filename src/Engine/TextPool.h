// Shared texts of the code model. Names and type texts repeat across the items of every tree
// (Integer, string, Sender, Result, TObject, the same parameter list on a hundred methods) and
// each item used to hold its own copy. InternText gives back a string that shares its data with
// every text of the same content handed out before, so the cached trees hold each distinct
// text once. The strings stay ordinary implicitly shared QStrings: callers that change one get
// their own copy as with any QString.
//
// One pool serves the process; it is safe to use from any thread (the module cache's worker
// parses while the main thread edits). Texts that nobody but the pool holds any more are let go
// whenever the pool has doubled since it last looked, so the pool stays in proportion to the
// texts in use.
#pragma once

#include <QString>

namespace kyx {

// Text with its data shared through the pool; an empty Text is given back as it is.
QString InternText(const QString& Text);

// The number of distinct texts the pool holds (for benches and tests).
qsizetype InternedTextCount();

}  // namespace kyx
