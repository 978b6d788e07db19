/*
 * Reads and writes the add-in's settings in the active project's file through the IDE's storage
 * nodes. Each access walks afresh from the active project to the add-in's node, then to the
 * section and the attribute or key; no node is kept, so a change of the active project takes
 * effect with the next call. The Force flag, passed down both node lookups, decides whether
 * missing nodes are made.
 */
#include "ToolsApi/Kyx.ProjectStorage.Impl.h"

#include "Platform/Rtl/SysUtils.h"
#include "ToolsApi/OTAUtils.h"

#include <QCoreApplication>
#include <QThread>

namespace kyx {

using namespace ota;

namespace {

// The IDE answers on its main thread only. Elsewhere (the module cache's parser thread reads the
// project's defines when it makes an explorer) the project's section is out of reach and reads
// as missing.
bool OnIDEThread() {
  // Without an application object there is no main thread to compare with, and the answer is
  // False.
  const QCoreApplication* App = QCoreApplication::instance();
  return App != nullptr && QThread::currentThread() == App->thread();
}

}  // namespace

void TDelphiProjectStorage::Register() { TProjectStorage::RegisterClass(&TDelphiProjectStorage::Create); }

std::shared_ptr<IOTAStorageNode> TDelphiProjectStorage::StorageNode(bool Force) {
  // The thread is checked before the first call into the IDE.
  if (!OnIDEThread()) return nullptr;
  const auto Project = ToolsAPIUtils().GetActiveProject();
  if (!Project) return nullptr;
  const auto Storage = ToolsAPIUtils().GetOTAProjectFileStorage();
  if (!Storage) return nullptr;
  auto Node = Storage->GetProjectStorageNode(Project, KyxProjectStorageNodeName, false);
  // Only a forced lookup adds the section, so reading a setting leaves the project file as it was.
  if (!Node && Force) Node = Storage->AddNewSection(Project, KyxProjectStorageNodeName, false);
  return Node;
}

std::shared_ptr<IOTAStorageNode> TDelphiProjectStorage::SectionNode(const QString& Section, bool Force) {
  const auto Node = StorageNode(Force);
  if (!Node) return nullptr;
  auto Result = Node->FindChild(Section);
  if (!Result && Force) Result = Node->AddChild(Section);
  return Result;
}

int TDelphiProjectStorage::ReadAttribute(const QString& Section, const QString& Ident, int Default) {
  const auto Node = SectionNode(Section, false);
  // Default stands in for a missing attribute only. One that exists but is empty, or holds "1x",
  // fails the conversion below and raises.
  if (!Node || !Node->HasAttribute(Ident)) return Default;
  const QString Text = Node->Attribute(Ident);
  bool Ok = false;
  const int Value = Text.toInt(&Ok);
  if (!Ok) throw EConvertError(QStringLiteral("Could not convert variant of type (UnicodeString) into type (Integer)"));
  return Value;
}

QString TDelphiProjectStorage::ReadString(const QString& Section, const QString& Ident, const QString& Default) {
  const auto Node = SectionNode(Section, false);
  const auto Key = Node ? Node->FindChild(Ident) : nullptr;
  // A key that exists with an empty text gives the empty text, not Default.
  return Key ? Key->Text() : Default;
}

void TDelphiProjectStorage::WriteAttribute(const QString& Section, const QString& Ident, int Value) {
  // The lookup is not forced, so the value is dropped when the section is missing. A WriteString
  // to the same section makes it, and attributes can be stored from then on.
  const auto Node = SectionNode(Section, false);
  if (!Node) return;
  Node->SetAttribute(Ident, QString::number(Value));
  MarkModified();
}

void TDelphiProjectStorage::WriteString(const QString& Section, const QString& Ident, const QString& Value) {
  const auto Node = SectionNode(Section, true);
  if (!Node) return;
  auto Key = Node->FindChild(Ident);
  if (!Key) Key = Node->AddChild(Ident);
  Key->SetText(Value);
  MarkModified();
}

QString TDelphiProjectStorage::CurrentProjectName() { return ToolsAPIUtils().GetActiveProjectName(); }

void TDelphiProjectStorage::MarkModified() {
  if (const auto Project = ToolsAPIUtils().GetActiveProject()) Project->MarkModified();
}

void ProjectStorageImplStartUp() { TDelphiProjectStorage::Register(); }

// The null callback takes the place of the one that Register set.
void ProjectStorageImplShutDown() { TProjectStorage::RegisterClass(nullptr); }

}  // namespace kyx
