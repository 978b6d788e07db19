// The tokens the code alignment wizard can line up, and their texts.
#pragma once

#include "Platform/Rtl/Sets.h"

#include <QStringView>
#include <array>
#include <cstdint>

namespace kyx {

enum TCodeAlignmentToken : uint8_t {
  catColon,
  catAssignment,
  catEquals,
  catComma,
  catSlashComment,
  catBraceComment,
  catStarComment,
  catPlus,
  catMinus,
  catRead,
  catWrite
};
using TCodeAlignmentTokens = TSet<TCodeAlignmentToken, 16>;

inline constexpr int CodeAlignmentTokenCount = catWrite + 1;

// The text of each token, indexed by TCodeAlignmentToken.
inline constexpr std::array<QStringView, CodeAlignmentTokenCount> CodeAlignmentTokens{
    u":", u":=", u"=", u",", u"//", u"{", u"(*", u"+", u"-", u"read", u"write"};

}  // namespace kyx
