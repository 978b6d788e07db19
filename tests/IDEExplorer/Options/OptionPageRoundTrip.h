// Round trips of an option page's published properties: a table of property names with values
// other than the defaults, in the text form the settings store writes.
#pragma once

#include "World/PropInfo.h"

#include <gtest/gtest.h>
#include <QString>
#include <QStringList>
#include <vector>

namespace kyx::test {

struct TPageValueCase {
  const char* Name;
  const char* Value;
};

inline QString PublishedText(TPublishedRef Obj, const char* Name) {
  QString text;
  EXPECT_TRUE(GetPropValue(Obj, QString::fromLatin1(Name), text)) << Name;
  return text;
}

// The names of the page's published properties, in order.
inline QStringList PublishedNames(const QMetaObject* MetaObject) {
  QStringList names;
  for (const TPropInfo* prop : PublishedClassOf(MetaObject).Properties()) names << prop->Name();
  return names;
}

inline QStringList CaseNames(const std::vector<TPageValueCase>& Cases) {
  QStringList names;
  for (const TPageValueCase& c : Cases) names << QString::fromLatin1(c.Name);
  return names;
}

// Each case's value differs from what Obj holds now; then it is set.
inline void SetNonDefaultValues(TPublishedRef Obj, const std::vector<TPageValueCase>& Cases) {
  for (const TPageValueCase& c : Cases) {
    EXPECT_NE(PublishedText(Obj, c.Name), QString::fromLatin1(c.Value)) << c.Name << " is the default";
    EXPECT_TRUE(SetPropValue(Obj, QString::fromLatin1(c.Name), QString::fromLatin1(c.Value))) << c.Name;
  }
}

inline void ExpectValues(TPublishedRef Obj, const std::vector<TPageValueCase>& Cases) {
  for (const TPageValueCase& c : Cases) EXPECT_EQ(PublishedText(Obj, c.Name), QString::fromLatin1(c.Value)) << c.Name;
}

}  // namespace kyx::test
