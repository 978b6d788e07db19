// The registry: a store of keys and typed values, kept in one text file of our own.
//
// Keys form a tree under two roots. Key paths use "\" between key names; a path that begins
// with "\" starts at the root, any other path is relative to the open key (or to the root
// when no key is open). Key and value names compare without regard to case and keep the case
// they were created with. Values are strings (plain or expandable), 32-bit integers or
// binary data; booleans are stored as integers.
//
// Where the file lives: the environment variable KYX_REGISTRY_FILE names it; without it the
// file is $XDG_CONFIG_HOME/Kyx/registry.kvreg ($XDG_CONFIG_HOME defaulting to ~/.config).
//
// File format (UTF-8, one entry per line, LF line ends):
//   KYX-REGISTRY 1                      first line that is not blank or a comment
//   ; text                              comment (ignored)
//   [HKEY_CURRENT_USER\Software\Name]   starts a key given by its full path; the key exists
//                                       even when no value follows
//   string:Value name=text              plain string value of the last key
//   expand:Value name=%HOME%\bin        expandable string value
//   integer:Count=-42                   32-bit integer value, decimal
//   binary:Data=00ff10                  binary value, two lowercase hex digits per byte
// Value names and string data are escaped: "\\" backslash, "\n" line feed, "\r" carriage
// return, "\t" tab, "\=" an equals sign (names only), "\uXXXX" any other UTF-16 unit
// (control characters, unpaired surrogates, a blank at the end of the data). Key names are
// written as they are; they may not contain "\" or control characters.
//
// Two processes may use the file at once: every change takes a lock file beside the store
// ("<file>.lock"), re-reads the file when another process changed it, applies the one
// change and replaces the file atomically (temporary file, then rename). Reads re-read the
// file whenever its time stamp, size or identity changed, so they see every committed write.
//
// A damaged file is read as far as it can be; changes to it are refused with an
// ERegistryException that names the file and the first bad line, so that nothing in it is
// overwritten. A file that cannot be read at all reads as empty and refuses changes as well.
// Failures of the store (lock, file system) always raise ERegistryException; a missing key or
// value is an ordinary answer (False, rdUnknown, -1) as the operations below describe.
#pragma once

#include "Platform/Rtl/Classes.h"
#include "Platform/Rtl/SysUtils.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>

namespace kyx {

KYX_EXCEPTION_CLASS(ERegistryException, Exception)

// The roots of the key tree.
enum TRegRootKey : uint8_t { HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE };

// The kind of a value; rdUnknown stands for "no such value".
enum TRegDataType : uint8_t { rdUnknown, rdString, rdExpandString, rdInteger, rdBinary };

// The contents of one registry file, shared by every TRegistry that works on that file in
// this process. Safe to use from several threads.
class TRegistryFileStore;
// One value as the store keeps it (internal).
struct TRegValueData;

// The file the registry lives in, from KYX_REGISTRY_FILE or the default location.
QString RegistryFileName();
// The store of RegistryFileName(), one per file name and process.
std::shared_ptr<TRegistryFileStore> DefaultRegistryStore();
// A store of its own over FileName, not shared with any other: it behaves towards other
// stores on the same file as another process would.
std::shared_ptr<TRegistryFileStore> CreateRegistryStore(const QString& FileName);

// Access to the keys and values of one store through one open key at a time.
// One object is used by one thread at a time.
class TRegistry : public TObject {
public:
  // Works on DefaultRegistryStore(); RootKey is HKEY_CURRENT_USER and no key is open.
  TRegistry();
  explicit TRegistry(std::shared_ptr<TRegistryFileStore> Store);
  ~TRegistry() override;

  TRegRootKey RootKey() const { return FRootKey; }
  // Closes the open key and changes the root.
  void SetRootKey(TRegRootKey Value);
  // Path of the open key below the root, without a leading "\"; empty when no key is open.
  const QString& CurrentPath() const { return FCurrentPath; }
  bool HasCurrentKey() const { return FKeyOpen; }

  // Opens Key for reading and writing; when it is missing and CanCreate is True the key
  // (and every missing key above it) is created. False when the key is missing and not
  // created or the path is not valid; the key open before stays open then.
  bool OpenKey(const QString& Key, bool CanCreate);
  // Opens Key for reading only: value writes and changes relative to it are refused.
  // False when the key is missing.
  bool OpenKeyReadOnly(const QString& Key);
  void CloseKey();

  bool KeyExists(const QString& Key);
  // Creates Key (and the keys above it); True also when it existed. Raises
  // ERegistryException "Failed to create key <Key>" when it cannot be created.
  bool CreateKey(const QString& Key);
  // Deletes Key with all its subkeys and values. False when it is missing or cannot be
  // deleted (a root, or a path relative to a key opened read-only).
  bool DeleteKey(const QString& Key);
  // Lists the names of the open key's subkeys (sorted without regard to case) or values (in
  // the order they were created). Strings is cleared first; nothing is listed when no key
  // is open.
  void GetKeyNames(TStrings* Strings);
  void GetValueNames(TStrings* Strings);

  bool ValueExists(const QString& Name);
  // False when the value is missing, no key is open or the key is open read-only.
  bool DeleteValue(const QString& Name);
  TRegDataType GetDataType(const QString& Name);
  // Size of the value's data in bytes as the original registry counts it (strings as
  // UTF-16 with a terminating zero, integers 4 bytes); -1 when the value is missing.
  int GetDataSize(const QString& Name);

  // A string value of either string kind; empty when the value is missing. A value of
  // another kind raises ERegistryException "Invalid data type for '<Name>'".
  QString ReadString(const QString& Name);
  // Value writes raise ERegistryException "Failed to set data for '<Name>'" when no key is
  // open, the key is open read-only or it was deleted meanwhile.
  void WriteString(const QString& Name, const QString& Value);
  void WriteExpandString(const QString& Name, const QString& Value);
  // A missing value raises ERegistryException "Failed to get data for '<Name>'", a value of
  // another kind "Invalid data type for '<Name>'".
  int ReadInteger(const QString& Name);
  void WriteInteger(const QString& Name, int Value);
  bool ReadBool(const QString& Name);  // an integer value; any value but 0 is True
  void WriteBool(const QString& Name, bool Value);
  // Empty when the value is missing; a value of another kind raises as ReadString does.
  QByteArray ReadBinaryData(const QString& Name);
  void WriteBinaryData(const QString& Name, const QByteArray& Value);

private:
  // Splits Key into key names (Parts) and gives the full path below the root (Components).
  // False when a key name is not valid.
  bool ResolveKey(const QString& Key, QStringList& Parts, QStringList& Components, bool& Relative) const;
  bool OpenKeyAccess(const QString& Key, bool CanCreate, bool ReadOnly);
  void WriteValue(const QString& Name, const TRegValueData& Value);
  TRegValueData ReadValue(const QString& Name);

  std::shared_ptr<TRegistryFileStore> FStore;
  TRegRootKey FRootKey = HKEY_CURRENT_USER;
  bool FKeyOpen = false;
  bool FReadOnly = false;
  QStringList FCurrentKey;
  QString FCurrentPath;
};

// Changes made to a store while a batch on it is open, from any TRegistry on that store, are
// applied in memory and written to the file once, when the outermost batch commits: saving
// many values then replaces and syncs the file once instead of once per value. The batch
// holds the file's lock from its start to its end, so that no other process changes the file
// meanwhile; reads in this process see the changes at once. Where the lock cannot be taken or
// the file may not be changed (damaged, unreadable), the batch stays idle and each change is
// written, or refused, on its own as without a batch. A batch destroyed without Commit drops
// what it changed: the file keeps what it held. Inner batches only count: the outermost one
// writes.
class TRegistryBatch {
public:
  explicit TRegistryBatch(std::shared_ptr<TRegistryFileStore> Store = DefaultRegistryStore());
  ~TRegistryBatch();
  TRegistryBatch(const TRegistryBatch&) = delete;
  TRegistryBatch& operator=(const TRegistryBatch&) = delete;

  // Writes the changes (the outermost batch); raises ERegistryException when the file cannot
  // be written, or a change failed half-way, and the file then keeps what it held.
  void Commit();

private:
  std::shared_ptr<TRegistryFileStore> FStore;
  bool FEnded = false;
};

}  // namespace kyx
