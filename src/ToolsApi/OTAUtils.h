// The add-in's utilities over the IDE's tools interfaces: services, the current buffer, view
// and module, reading buffer text in chunks and writing it back as one undoable step, column
// conversions between the IDE's byte columns and screen columns, and project facts.
//
// The IDE's buffers hold UTF-8: every string handed out is decoded, every text written is
// encoded first.
#pragma once

#include "Platform/ToolsAPI/ToolsAPI.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>

namespace kyx {

// What an IDE editor window shows.
enum TEditorWindowControlKind : std::uint8_t {
  ewcOther,
  ewcCodeEditor,
  ewcFormDesigner,
  ewcWelcomePage,
  ewcHistory,
  ewcCPUView,
};

// Base of notifiers that live as persistent objects: empty callbacks, service casts.
class TNotifierPersistent : public ota::IOTANotifier {
public:
  void* QueryInterface(const char* Id) override;
  // The IDE's IOTAServices; raises EIntfCastError when not offered.
  static std::shared_ptr<ota::IOTAServices> GetOTAServices();
};

// The utility object; one per process, reached through ToolsAPIUtils().
class TToolsAPIUtils : public TNotifierPersistent {
public:
  // Two-phase construction: the constructor touches nothing, Init registers.
  TToolsAPIUtils() = default;
  void Init();
  ~TToolsAPIUtils() override;

  // Services; the first three raise EIntfCastError when not offered.
  std::shared_ptr<ota::IOTAModuleServices> GetModuleServices() const;
  std::shared_ptr<ota::IOTAEditorServices> GetEditorServices() const;
  std::shared_ptr<ota::IOTAActionServices> GetActionServices() const;
  std::shared_ptr<ota::IOTAProjectFileStorage> GetOTAProjectFileStorage() const;

  // Projects.
  std::shared_ptr<ota::IOTAProject> GetActiveProject() const;
  QString GetActiveProjectName() const;
  static QString ProjectSourceName(const std::shared_ptr<ota::IOTAProject>& Project);
  QString GetActiveProjectSourceName() const;
  std::shared_ptr<ota::IOTAProjectGroup> GetProjectGroup() const;
  static QString GetProjectSearchPath(const std::shared_ptr<ota::IOTAProject>& Project);
  QString CurrentPlatform() const;
  QString ExpandRootMacro(const QString& Value) const;
  QString GetLibraryPath() const;
  QString GetBrowsingPath() const;
  static QString IDEName();

  // Buffers, views, modules.
  std::shared_ptr<ota::IOTAEditBuffer> GetCurEditor() const;
  std::shared_ptr<ota::IOTAEditView> GetCurView() const;
  QString GetCurUnitName() const;
  static std::shared_ptr<ota::IOTAEditBuffer> LookupModuleEditor(const std::shared_ptr<ota::IOTAModule>& Module);
  static QString ModuleSourceName(const std::shared_ptr<ota::IOTAModule>& Module);
  std::shared_ptr<ota::IOTAEditBuffer> GetSourceEditor(const QString& FileName) const;
  std::shared_ptr<ota::IOTAEditBuffer> OpenSourceEditor(const QString& FileName) const;

  // Reading and writing buffers. Reader answers out of range raise EKvToolsException
  // "Unexpected result from editor" (followed by the count for byte ranges).
  static QString EditorBufAsString(const std::shared_ptr<ota::IOTAEditBuffer>& Editor);
  static QByteArray GetRawEditorChars(const std::shared_ptr<ota::IOTAEditBuffer>& Editor, std::int32_t StartPos,
                                      std::int32_t EndPos);
  static QByteArray GetRawEditorLines(const std::shared_ptr<ota::IOTAEditBuffer>& Editor, std::int32_t StartLine,
                                      std::int32_t EndLine);
  static QString GetEditorLines(const std::shared_ptr<ota::IOTAEditBuffer>& Editor, std::int32_t StartLine,
                                std::int32_t EndLine);
  static void StringToEditor(const std::shared_ptr<ota::IOTAEditBuffer>& Editor, const QString& Value);
  static QByteArray EncodeStringForEditor(const QString& Value);
  static QString DecodeStringFromEditor(const QByteArray& Value);
  // Turns every lone LF and lone CR of the buffer into CR LF in one undoable step and marks
  // the editor modified; nothing when the buffer holds only CR LF. The file is not touched.
  static void CheckEditorLineBreaks(const std::shared_ptr<ota::IOTAEditBuffer>& Editor);
  static std::int32_t GetEditorTimeStamp(const std::shared_ptr<ota::IOTAEditBuffer>& Buffer);
  static std::int32_t GetTabWidth(const std::shared_ptr<ota::IOTAEditBuffer>& Buffer);

  // Column conversions; View must not be null (EAssertionFailed).
  static std::int32_t ByteIndexToVirtualCharIndex(const std::shared_ptr<ota::IOTAEditView>& View,
                                                  std::int32_t LineNumber, std::int32_t ByteIndex);
  static ota::TOTAEditPos VirtualPosToEditPos(const std::shared_ptr<ota::IOTAEditView>& View, std::int32_t LineNumber,
                                              std::int32_t CharIndex);

  static QString GetSelectedText(const std::shared_ptr<ota::IOTAEditView>& View);
  static QString WordAtCurPos(const std::shared_ptr<ota::IOTAEditView>& View);
  std::int32_t GetEditorGutterWidth() const;
  void ShowObjectInspector() const;
  static void UnElideAllBlocks(const std::shared_ptr<ota::IOTAEditView>& View);
};

// The tab width of a tab stops text: the first stop's number (leading blanks dropped, digits up
// to the first non-digit) minus one when it is 2 or more, else BlockIndent.
std::int32_t TabWidthFromTabStops(const QString& TabStops, std::int32_t BlockIndent);

// The utility object, made on first use.
TToolsAPIUtils& ToolsAPIUtils();

// Start-up and shut-down of the unit; the shut-down frees the utility object.
void OTAUtilsStartUp();
void OTAUtilsShutDown();

}  // namespace kyx
