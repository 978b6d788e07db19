// The project storage of the IDE: the per-project settings live in the section "Kyx" of the
// active project's file, kept by the IDE's project file storage. Below the section one element
// per settings section; below that one element per string key whose text is the value; integer
// values are attributes of the section element.
#pragma once

#include "Engine/Kyx.ProjectStorage.h"
#include "Platform/ToolsAPI/ToolsAPI.h"

namespace kyx {

// The name of the add-in's node in the project file.
inline const QString KyxProjectStorageNodeName = QStringLiteral("Kyx");

class TDelphiProjectStorage : public TProjectStorage {
public:
  static std::unique_ptr<TProjectStorage> Create() { return std::make_unique<TDelphiProjectStorage>(); }
  // Makes this class the one ProjectStorage() makes.
  static void Register();

  // The attribute Ident of the section element as an integer; Default when the element or the
  // attribute is missing. A text that is no integer raises EConvertError.
  int ReadAttribute(const QString& Section, const QString& Ident, int Default) override;
  // The text of the key's element; Default when it is missing.
  QString ReadString(const QString& Section, const QString& Ident, const QString& Default) override;
  // Only into an existing section element: sets the attribute and marks the project modified.
  void WriteAttribute(const QString& Section, const QString& Ident, int Value) override;
  // Makes the node, the section and the key's element as far as they are missing, sets the
  // text and marks the project modified. Nothing without an active project or storage.
  void WriteString(const QString& Section, const QString& Ident, const QString& Value) override;
  QString CurrentProjectName() override;
  void MarkModified() override;

private:
  // The add-in's node of the active project's file; made when Force is set. Null without an
  // active project or the IDE's project file storage.
  static std::shared_ptr<ota::IOTAStorageNode> StorageNode(bool Force);
  static std::shared_ptr<ota::IOTAStorageNode> SectionNode(const QString& Section, bool Force);
};

// Start-up of the unit registers the class; the shut-down puts the base class back.
void ProjectStorageImplStartUp();
void ProjectStorageImplShutDown();

}  // namespace kyx
