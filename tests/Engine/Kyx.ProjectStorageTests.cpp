/*
 * Checks the shared project storage that ProjectStorage() hands out and whose class is chosen by
 * registering a factory function. Typed accessors such as SetConditionalDefines end up as reads
 * and writes of a section and an ident, which TMemoryProjectStorage keeps in two static tables, so
 * a test can look at the raw keys. The tables and the registration outlive a single test, so the
 * fixture resets both.
 */
#include "Engine/Kyx.ProjectStorage.h"

#include <gtest/gtest.h>

#include <QHash>

using namespace kyx;

namespace {

// A storage that keeps its values in memory, as an IDE host's implementation would.
QHash<QString, QString>& Texts() {
  // Static because the factory takes no arguments: a storage object can't be handed a table, so
  // the objects and the tests meet at this one.
  static QHash<QString, QString> h;
  return h;
}
QHash<QString, int>& Attributes() {
  static QHash<QString, int> h;
  return h;
}

class TMemoryProjectStorage : public TProjectStorage {
public:
  // Has the plain function form that RegisterClass stores. Registering null instead goes back to
  // the base class.
  static std::unique_ptr<TProjectStorage> Make() { return std::make_unique<TMemoryProjectStorage>(); }
  int ReadAttribute(const QString& Section, const QString& Ident, int Default) override {
    // The key is the section, a slash and the ident, for example UsesClauseFormatter/AutoFormat.
    // An absent key gives the caller's default.
    return Attributes().value(Section + u'/' + Ident, Default);
  }
  QString ReadString(const QString& Section, const QString& Ident, const QString& Default) override {
    return Texts().value(Section + u'/' + Ident, Default);
  }
  void WriteAttribute(const QString& Section, const QString& Ident, int Value) override {
    Attributes().insert(Section + u'/' + Ident, Value);
  }
  void WriteString(const QString& Section, const QString& Ident, const QString& Value) override {
    Texts().insert(Section + u'/' + Ident, Value);
  }
};

class ProjectStorageTest : public ::testing::Test {
protected:
  void TearDown() override {
    // The registration is global, so if it stayed the next test would get this storage where it
    // expects the base.
    TProjectStorage::RegisterClass(nullptr);
    Texts().clear();
    Attributes().clear();
  }
};

TEST_F(ProjectStorageTest, WithNothingRegisteredReadsGiveDefaultsAndWritesAreIgnored) {
  TProjectStorage* s = ProjectStorage();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(ProjectStorage(), s);
  EXPECT_EQ(TProjectStorage::CurrentClass(), nullptr);
  // With the base class these three writes go nowhere, as the empty and default values read back
  // below show.
  s->SetConditionalDefines(QStringLiteral("DEBUG"));
  s->SetAutoSortUsesClause(3);
  s->WriteUsesClauseGroupNames(QStringLiteral("System;Vcl"));
  EXPECT_TRUE(s->GetConditionalDefines().isEmpty());
  EXPECT_TRUE(s->GetConditionalExpressions().isEmpty());
  EXPECT_EQ(s->GetAutoSortUsesClause(), 0);
  EXPECT_EQ(s->ReadUsesClauseGroupNames(QStringLiteral("dflt")), QStringLiteral("dflt"));
  EXPECT_TRUE(s->CurrentProjectName().isEmpty());
}

TEST_F(ProjectStorageTest, RegisteredClassServesTheTypedAccessorsUnderTheirKeys) {
  TProjectStorage::RegisterClass(&TMemoryProjectStorage::Make);
  TProjectStorage* s = ProjectStorage();
  // Shows that the factory was really used, and not just that some object came back.
  EXPECT_NE(dynamic_cast<TMemoryProjectStorage*>(s), nullptr);
  EXPECT_EQ(ProjectStorage(), s);

  s->SetConditionalDefines(QStringLiteral("A;B"));
  s->SetConditionalExpressions(QStringLiteral("X > 1"));
  s->SetAutoSortUsesClause(1);
  s->WriteUsesClauseGroupNames(QStringLiteral("System"));
  EXPECT_EQ(Texts().value(QStringLiteral("Parser/Defines")), QStringLiteral("A;B"));
  EXPECT_EQ(Texts().value(QStringLiteral("Parser/IfExpressions")), QStringLiteral("X > 1"));
  EXPECT_EQ(Attributes().value(QStringLiteral("UsesClauseFormatter/AutoFormat")), 1);
  EXPECT_EQ(Texts().value(QStringLiteral("UsesClauseFormatter/GroupNames")), QStringLiteral("System"));
  EXPECT_EQ(s->ConditionalDefines(), QStringLiteral("A;B"));
  EXPECT_EQ(s->ConditionalExpressions(), QStringLiteral("X > 1"));
  // A stored value wins over the default that is passed in.
  EXPECT_EQ(s->ReadUsesClauseGroupNames(QStringLiteral("other")), QStringLiteral("System"));

  // Registering anew replaces the shared object; going back to the base restores defaults.
  TProjectStorage::RegisterClass(nullptr);
  // The table still holds A;B at this point, so the empty result shows that the base doesn't read
  // it. The storage is fetched again because s points to the object that was replaced.
  EXPECT_EQ(ProjectStorage()->GetConditionalDefines(), QString());
}

TEST_F(ProjectStorageTest, AutoFormatIsOnOnlyAboveZero) {
  TProjectStorage::RegisterClass(&TMemoryProjectStorage::Make);
  // Covers both sides of the border: -1 and 0 count as off, 1 and 5 as on.
  for (const int v : {-1, 0, 1, 5}) {
    ProjectStorage()->SetAutoSortUsesClause(v);
    EXPECT_EQ(ProjectStorage()->AutoSortUsesClause() > 0, v > 0) << v;
  }
}

}  // namespace
