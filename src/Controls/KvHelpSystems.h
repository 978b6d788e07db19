// The add-in's help system: the interface its dialogs ask for help contexts and the null
// object that answers when no help is installed.
#pragma once

#include <QString>
#include <memory>

namespace kyx {

class IKvHelpSystem {
public:
  virtual ~IKvHelpSystem() = default;
  // The help context of a topic (a page's class name, "TEnvOptionsShellForm").
  virtual int ConvertHelpTopic(const QString& Topic) = 0;
  // The same; whether the topic has one.
  virtual bool ConvertHelpTopic(const QString& Topic, int& ContextID) = 0;
  virtual int ConvertPopupTopic(const QString& Topic) = 0;
  virtual int DefaultTopic() = 0;
  virtual QString HelpFileName() = 0;
  virtual bool IsNull() = 0;
  virtual void PrepareShutdown() = 0;
  virtual void ShowContents() = 0;
  virtual void ShowIndex() = 0;
};

// No help: every context is 0, no file, and showing does nothing.
class TNullKvHelpSystem : public IKvHelpSystem {
public:
  int ConvertHelpTopic(const QString& Topic) override;
  bool ConvertHelpTopic(const QString& Topic, int& ContextID) override;
  int ConvertPopupTopic(const QString& Topic) override;
  int DefaultTopic() override;
  QString HelpFileName() override;
  bool IsNull() override;
  void PrepareShutdown() override;
  void ShowContents() override;
  void ShowIndex() override;
};

// The help system of the process, a TNullKvHelpSystem made on the first call.
std::shared_ptr<IKvHelpSystem> KvHelpSystem();
// Installs the help system of the process (nullptr: the null object again on the next call).
void SetKvHelpSystem(std::shared_ptr<IKvHelpSystem> Value);
// Shutdown: lets go of the help system (a later call makes a new one).
void FinalizeKvHelpSystem();

}  // namespace kyx
