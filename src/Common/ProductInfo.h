// The product's addresses: its web site and the mail address of its support. Every page and
// dialog that shows or opens them takes them from here.
#pragma once

#include <QStringView>

namespace kyx {

inline constexpr QStringView KyxWebSiteURL = u"https://www.torvelsoftware.example/kyx";
inline constexpr QStringView KyxSupportMailAddress = u"support@torvelsoftware.example";

}  // namespace kyx
