// The member commands on real units of Free Pascal and Lazarus (with include files and
// conditional blocks), judged by the compiler: each run starts from the unit as read and
// either leaves a unit that still compiles, with its change made, or refuses with the unit
// unchanged. The units are the ones of data/editing-sweep/compile-units.txt that compile on
// their own. The commands:
// - Add Method and Add Field with the caret on the last name of a field declaration that
//   names several fields: the new member gets a free name, not that one;
// - Add Property on a class or record helper: the accessors use the class state field;
// - Extract Method on the first two statements of method bodies, which may use local
//   constants, types of the implementation and types declared later.
#include "Editing/FpcCompiles.h"
#include "Editing/JarnexTestSupport.h"
#include "Engine/ClassItems.h"
#include "Engine/CodePreferences.h"
#include "Engine/MemberItems.h"
#include "Engine/ModuleItems.h"
#include "Engine/ProcItems.h"
#include "Platform/Rtl/SysUtils.h"
#include "World/ClassEx.h"
#include "World/Kyx.Exceptions.h"
#include "support/TempDir.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace kyx::test {
namespace member_commands_corpus {

struct TUnit {
  QString Path;
  QStringList Options;
};

std::vector<TUnit> RealUnits() {
  std::vector<TUnit> units;
  for (const QString& line :
       LoadStringFromFile(TestDataDir() + QStringLiteral("/editing-sweep/compile-units.txt")).split(u'\n')) {
    QStringList parts = line.trimmed().split(u' ', Qt::SkipEmptyParts);
    if (parts.isEmpty() || !parts[0].startsWith(u'/')) continue;
    TUnit unit;
    unit.Path = parts.takeFirst();
    unit.Options = parts;
    // The editor takes a unit that names no mode for Delphi code (in Delphi every record takes
    // methods and visibility sections): so does its judge.
    if (unit.Options.isEmpty() && !QFileInfo::exists(unit.Path)) continue;
    if (unit.Options.isEmpty() &&
        !LoadStringFromFile(unit.Path).contains(QRegularExpression(QStringLiteral(R"(\{\$mode\s)"),
                                                                   QRegularExpression::CaseInsensitiveOption)))
      unit.Options << QStringLiteral("-Mdelphi");
    if (QFileInfo::exists(unit.Path)) units.push_back(unit);
  }
  return units;
}

// A run of one command: what it was, on which unit, and its compile.
struct TRun {
  QString What;
  int Job = -1;
  QStringList Before;
  QStringList After;
};

class MemberCommandsCorpusTest : public JarnexMemberEditorTest {
protected:
  QStringList Lines() const { return CurrentLink()->Buffer()->ToStringList(); }
  static QString Refusal(const std::function<void()>& Command) {
    try {
      Command();
    } catch (const EKvToolsException& E) {
      return E.Message();
    }
    return {};
  }
};

// Each class-like type of the unit's own text (not of an include file), nested ones too.
void CollectClasses(TCodeItem* Parent, std::vector<TClassItem*>& Classes) {
  for (int i = 0; i < Parent->ChildCount(); ++i) {
    auto* c = dynamic_cast<TClassItem*>(Parent->Children(i));
    if (!c || c->LineNr() < 0 || c->Stub() || c->BadFormat()) continue;
    Classes.push_back(c);
    CollectClasses(c, Classes);
  }
}

bool IsSimpleStatement(const QString& Line) {
  static const QRegularExpression flow(
      QStringLiteral(R"(^(begin|end|if|else|case|try|except|finally|repeat|until|while|for|with|on|asm|inherited|exit|raise|goto|break|continue)\b)"),
      QRegularExpression::CaseInsensitiveOption);
  const QString text = Line.trimmed();
  return text.endsWith(u';') && !text.contains(QStringLiteral("{$")) && !text.contains(QStringLiteral("//")) &&
         !text.contains(u'{') && !text.contains(QStringLiteral("(*")) && !flow.match(text).hasMatch() &&
         text.count(u'\'') % 2 == 0;
}

TEST_F(MemberCommandsCorpusTest, CommandsOnRealUnitsCompileOrRefuseUnchanged) {
  if (TFpcCompilePool::Compiler().isEmpty()) GTEST_SKIP() << "Free Pascal (fpc) is not installed";
  const std::vector<TUnit> units = RealUnits();
  if (units.empty()) GTEST_SKIP() << "the Free Pascal and Lazarus sources are not installed";
  TempDir scratch;
  TFpcCompilePool pool(scratch.Path(), TFpcCompilePool::DefaultJobs());
  Preferences(lanPascal)->SetPropStateField(true);
  std::vector<TRun> runs;
  int changed = 0;
  int refused = 0;
  int unitsTried = 0;
  for (const TUnit& unit : units) {
    const QFileInfo info(unit.Path);
    QFile file(unit.Path);
    if (!file.open(QIODevice::ReadOnly)) continue;
    const QByteArray bytes = file.readAll();
    const bool utf8 = QString::fromUtf8(bytes).toUtf8() == bytes;
    TStringList read;
    read.SetText(LoadStringFromFile(unit.Path));
    const QStringList original = read.ToStringList();
    const auto submit = [&](const QStringList& Lines) {
      TFpcJob job;
      job.FileName = info.fileName();
      const QString text = Lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
      job.Source = utf8 ? text.toUtf8() : text.toLatin1();
      job.Options = unit.Options;
      job.IncludeFolders << info.absolutePath();
      return pool.Submit(std::move(job));
    };
    // Only units that compile as read and written back judge a command.
    const int baseline = submit(original);
    pool.WaitAll();
    if (!pool.Result(baseline).Compiled) continue;
    ++unitsTried;
    // One command on the unit as read; Prepare finds its target and gives false when there is none.
    const auto run = [&](const QString& What, const std::function<bool()>& Prepare, const std::function<void()>& Command) {
      LinkText(original, unit.Path);
      if (!Prepare()) return;
      const QString refusal = Refusal(Command);
      const QStringList after = Lines();
      if (!refusal.isEmpty()) {
        ++refused;
        EXPECT_EQ(after, original) << unit.Path.toStdString() << ": " << What.toStdString()
                                   << " refused (" << refusal.toStdString() << ") and changed the unit";
        return;
      }
      if (after == original) return;
      ++changed;
      runs.push_back({unit.Path + QStringLiteral(": ") + What, submit(after), original, after});
    };
    std::vector<TClassItem*> classes;
    LinkText(original, unit.Path);
    CollectClasses(CurrentLink()->Module().get(), classes);
    QStringList classNames;
    for (TClassItem* c : classes) classNames << c->Name();
    int extractions = 0;
    for (const QString& className : classNames) {
      // The targets are found in the unit as read (the last run left its result in the link).
      LinkText(original, unit.Path);
      const auto findClass = [this, &className]() -> TClassItem* {
        std::vector<TClassItem*> now;
        CollectClasses(CurrentLink()->Module().get(), now);
        for (TClassItem* c : now)
          if (c->Name() == className) return c;
        return nullptr;
      };
      // The last name of the class's first declaration naming several fields.
      QString lastName;
      int fieldLine = -1;
      if (TClassItem* c = findClass())
        for (int i = 0; i < c->ChildCount() && fieldLine < 0; ++i)
          if (auto* f = dynamic_cast<TFieldItem*>(c->Children(i));
              f && f->Name().contains(u',') && f->LineNr() == f->EndLine() && f->FieldKind() != fkConst) {
            lastName = TFieldItem::SplitNames(f->Name()).last();
            fieldLine = f->LineNr();
          }
      if (fieldLine >= 0) {
        for (const TCodeItemKind kind : {ckMethod, ckField}) {
          const QString what = (kind == ckMethod ? QStringLiteral("Add Method on ") : QStringLiteral("Add Field on ")) +
                               className + u'.' + lastName;
          const size_t before = runs.size();
          run(
              what,
              [&] {
                const qsizetype column = CurrentLink()->Buffer()->Strings(fieldLine).indexOf(lastName);
                if (column < 0) return false;
                CurrentLink()->EditorInterface()->SetCursor(fieldLine, static_cast<int>(column));
                return true;
              },
              [&] { CurrentLink()->Editor()->AddMemberAtCurLine(kind); });
          // The name of the field is not taken: its declaration stays as it was.
          if (runs.size() > before) {
            // (The last declaration of a record may take the ";" it did without.)
            const QStringList& after = runs.back().After;
            EXPECT_TRUE(after.contains(original[fieldLine]) || after.contains(original[fieldLine] + u';'))
                << what.toStdString() << " at line " << fieldLine << "\n" << after.mid(std::max(0, fieldLine - 2), 6).join(u'\n').toStdString();
            const QRegularExpression newName(QStringLiteral(R"(\b%1\d+\b)").arg(QRegularExpression::escape(lastName)),
                                             QRegularExpression::CaseInsensitiveOption);
            EXPECT_TRUE(newName.match(after.join(u'\n')).hasMatch())
                << what.toStdString() << " at line " << fieldLine << "\n" << after.mid(std::max(0, fieldLine - 2), 6).join(u'\n').toStdString();
          }
        }
      }
      if (TClassItem* c = findClass(); c && (c->ClassKind() == clHelper || c->ClassKind() == clRecordHelper))
        run(QStringLiteral("Add Property on ") + className, [] { return true; },
            [&] { CurrentLink()->Editor()->AddMember(findClass(), ckProperty, QString()); });
      // Extract Method on the first two statements of the class's method bodies.
      if (extractions >= 4) continue;
      std::vector<std::pair<int, int>> bodies;
      LinkText(original, unit.Path);
      if (TClassItem* c = findClass()) {
        TCodeItemList impls;
        c->CollectMethodImplementations(impls);
        for (TCodeItem* item : impls) {
          auto* impl = dynamic_cast<TProcItem*>(item);
          if (!impl || impl->LineNr() < 0 || impl->BadFormat()) continue;
          const int first = impl->BeginLine() + 1;
          if (first + 1 >= impl->EndLine()) continue;
          if (!IsSimpleStatement(original.value(first)) || !IsSimpleStatement(original.value(first + 1))) continue;
          bodies.emplace_back(first, first + 1);
          if (bodies.size() >= 2) break;
        }
      }
      for (const auto& [top, bottom] : bodies) {
        ++extractions;
        run(
            QStringLiteral("Extract Method at line %1 of ").arg(top + 1) + className,
            [&, top = top, bottom = bottom] {
              CurrentLink()->Editor()->Options()->SetExtractMethodMode(exmRemove);
              TRect r;
              const QString line = CurrentLink()->Buffer()->Strings(top);
              r.Left = static_cast<int>(line.indexOf(line.trimmed()));
              r.Top = top;
              r.Bottom = bottom;
              r.Right = static_cast<int>(CurrentLink()->Buffer()->Strings(bottom).size());
              CurrentLink()->EditorInterface()->SetSelRect(r);
              CurrentLink()->EditorInterface()->SetCursor(top, r.Left);
              return true;
            },
            [&] { RefactoringModuleEditor(CurrentLink()->Editor())->ExtractMethod(); });
      }
    }
  }
  pool.WaitAll();
  int compileFailed = 0;
  for (const TRun& r : runs) {
    const TFpcJobResult result = pool.Result(r.Job);
    if (result.Compiled) continue;
    ++compileFailed;
    // With KYX_MEMBERS_FAILURES naming a folder, the text of each failure goes there.
    if (const QString folder = qEnvironmentVariable("KYX_MEMBERS_FAILURES"); !folder.isEmpty()) {
      QFile out(folder + u'/' + QString::number(compileFailed) + QStringLiteral(".txt"));
      if (out.open(QIODevice::WriteOnly))
        out.write((r.What + QStringLiteral("\n") + result.Output + QStringLiteral("\n---\n") + r.After.join(u'\n')).toUtf8());
    }
    ADD_FAILURE() << r.What.toStdString() << ": the result does not compile: " << result.Errors.toStdString();
  }
  std::printf("member commands units=%d changed=%d refused=%d compile_failed=%d\n", unitsTried, changed, refused,
              compileFailed);
  EXPECT_GT(unitsTried, 0);
  EXPECT_GT(changed, 0);
}

}  // namespace member_commands_corpus
}  // namespace kyx::test
