// A unit without implementation section: the member commands that would write a method body
// refuse before they write anything, and those that write declarations only still work.
#include "Editing/KyxCreationalWizards.h"
#include "Editing/EventInfos.h"
#include "Editing/JarnexEditors.h"
#include "Editing/JarnexTestSupport.h"
#include "Editing/TextHost/Scripting.h"
#include "Engine/ClassItems.h"
#include "Engine/MemberItems.h"
#include "Engine/ProcItems.h"
#include "Engine/PropLinks.h"
#include "World/Editable.h"
#include "World/Kyx.Exceptions.h"

#include <gtest/gtest.h>

#include <functional>

namespace kyx::test {
namespace jarnex_no_implementation {

// Runs member commands on a unit that goes from its interface section straight to "end.". The
// first test takes a table of commands that need a method body and expects the same refusal and an
// unchanged text from each. The second adds an abstract method and a field, which are written as
// declarations alone. Scripts added to TEditorScripts answer the dialogs and steer a command
// towards needing a body or not.
const QStringList NoImplementationUnit{
    QStringLiteral("unit noimpl;"),        QString(),
    QStringLiteral("interface"),           QString(),
    QStringLiteral("type"),                QStringLiteral("  TFoo = class"),
    QStringLiteral("  private"),           QStringLiteral("    FCount: Integer;"),
    QStringLiteral("  public"),            QStringLiteral("    function Total: Integer; virtual; abstract;"),
    QStringLiteral("  end;"),              QString(),
    QStringLiteral("end.")};

const QString NoImplementationSection = QStringLiteral("The unit has no implementation section");

class JarnexNoImplementationTest : public JarnexMemberEditorTest {
protected:
  // Foo and Member search the current link at each call. The lambdas of the table use them only
  // when they run, so they get the items of the link made for their own case.
  TClassItem* Foo() const { return ClassNamed(QStringLiteral("TFoo")); }
  TCodeItem* Member(const QString& Name) const {
    int index = -1;
    TClassItem* c = Foo();
    return c && c->FindChildOnName(Name, index) ? c->Children(index) : nullptr;
  }
};

TEST_F(JarnexNoImplementationTest, CommandsWritingABodyRefuseAndChangeNothing) {
  struct TCase {
    const char* Name;
    std::function<void()> Command;
  };
  const TCase cases[] = {
      {"Add Method", [this] { Jarnex().AddMethod(Foo(), QStringLiteral("Grow"), nullptr); }},
      {"Add Property read by a getter",
       [this] {
         TEditorScripts::Add(etPropertyItem, [](TEditable& Part) {
           auto& property = dynamic_cast<TPropertyItem&>(Part);
           auto* links = dynamic_cast<TPascalPropertyEditLinks*>(property.CurrentLinks());
           // The check does not end the lambda, hence the separate test of links before use.
           // ASSERT_NE would not compile here, as it returns without a value from a function that
           // returns bool.
           EXPECT_NE(links, nullptr);
           if (links) {
             // Read through a method and not written at all: the getter is the one accessor, and
             // its body is what needs the implementation section.
             links->SetReadAccess(rwMethod);
             links->SetWriteAccess(rwNone);
           }
           return true;
         });
         Jarnex().AddProperty(Foo(), QStringLiteral("Size"));
       }},
      {"Add Field with a constructor from the creational wizard",
       [this] {
         TEditorScripts::Add(etFieldItem, [](TEditable& Part) {
           TCreationalWizardData* wizard = dynamic_cast<TFieldEditInfo&>(Part).WizardData();
           // Choosing a constructor is what brings in a body. A field added without this choice is
           // accepted, as the second test shows.
           wizard->SetTargetConstructor(wizard->DefaultConstructor());
           return true;
         });
         Jarnex().AddField(Foo(), QStringLiteral("FSize"));
       }},
      {"Add Indexer", [this] { Jarnex().AddIndexer(Foo()); }},
      {"Add Factory Method", [this] { Jarnex().AddFactoryMethod(Foo()); }},
      {"Edit Method making it concrete",
       [this] {
         TEditorScripts::Add(etMethodItem, [](TEditable& Part) {
           // Total is declared abstract in the unit and so has no body. Making it concrete in the
           // dialog demands one.
           dynamic_cast<TMethodItem&>(Part).SetIsAbstract(false);
           return true;
         });
         Jarnex().EditItem(Member(QStringLiteral("Total")));
       }},
      {"abstract taken off",
       [this] {
         TList selection;
         selection.Add(Member(QStringLiteral("Total")));
         // The first set is empty and the second holds pdAbstract, the directive to take off. This
         // reaches the same demand for a body without a dialog.
         Jarnex().ChangeMethodDirectives(&selection, TMethodDirectives{}, TMethodDirectives{pdAbstract});
       }},
      {"Paste a method",
       [this] {
         TStringList buffer;
         // The buffer brings a finished body for Clear, so the case covers moving an existing body
         // as well as writing a new one.
         buffer.SetText(QStringLiteral("//KvWIN:MEMBERSCOPY\r\nunit _Kv_Copy_Buffer_;\r\n\r\ninterface\r\n\r\ntype\r\n"
                                       "  TBar = class\r\n    procedure Clear;\r\n  end;\r\n\r\nimplementation\r\n\r\n"
                                       "procedure TBar.Clear;\r\nbegin\r\nend;\r\n\r\nend."));
         Jarnex().PasteItemsFromStrings(Foo(), Foo(), buffer, nullptr);
       }},
      {"Convert a field to a method",
       [this] {
         Jarnex().ConvertMember(Foo(), Member(QStringLiteral("FCount")), ckMethod);
       }},
  };
  for (const TCase& tc : cases) {
    SCOPED_TRACE(tc.Name);
    // A fresh link per case keeps one command's leftovers from deciding the next, and gives the
    // text check below a known start.
    TTextModuleLink& link = LinkText(NoImplementationUnit);
    ASSERT_NE(Foo(), nullptr);
    try {
      tc.Command();
      // Reports the failure without leaving the loop, so the text is still compared and the
      // remaining cases run.
      ADD_FAILURE() << "no refusal";
    } catch (const EKvToolsException& E) {
      EXPECT_EQ(E.Message(), NoImplementationSection);
    }
    EXPECT_EQ(link.Buffer()->ToStringList(), NoImplementationUnit);
  }
}

TEST_F(JarnexNoImplementationTest, DeclarationsWithoutBodiesAreStillWritten) {
  // An abstract method and a field need no implementation section.
  LinkText(NoImplementationUnit);
  TEditorScripts::Add(etMethodItem, [](TEditable& Part) {
    // With abstract set in the dialog, Grow is a declaration only and the command has nothing to
    // put into an implementation section.
    dynamic_cast<TMethodItem&>(Part).SetIsAbstract(true);
    return true;
  });
  ASSERT_TRUE(Jarnex().AddMethod(Foo(), QStringLiteral("Grow"), nullptr));
  ASSERT_TRUE(Jarnex().AddField(Foo(), QStringLiteral("FSize")));
  const QStringList lines = Lines();
  EXPECT_TRUE(lines.contains(QStringLiteral("    FSize: Integer;"))) << lines.join(u'\n').toStdString();
  // Joining the matching lines gives an empty string when Grow was not written, so this one check
  // covers both the declaration and the directive on its line.
  EXPECT_EQ(lines.filter(QStringLiteral("procedure Grow;")).join(QString()).contains(QStringLiteral("abstract;")), true)
      << lines.join(u'\n').toStdString();
  // No line with "begin" means that no body slipped in anywhere in the unit.
  EXPECT_EQ(lines.filter(QStringLiteral("begin")).size(), 0);
}

}  // namespace jarnex_no_implementation
}  // namespace kyx::test
