// The reference-counted base of every Open Tools API interface.
#pragma once

namespace ota {

/// The base of every interface of the API, the IDE's and the add-in's.
///
/// **References.** An interface object lives as long as it has references.
/// The rules, the same for every interface:
///
/// - An operation that answers an interface (GetModuleInterface,
///   GetEditorInterface, CreateReader, GetEntry, ...) hands out a **new
///   reference owned by the caller**: release it once, with Release, when done
///   (or hold it in a TRef, which does). Null means the operation failed; there
///   is nothing to release.
/// - Each call answers a new object: two calls give two references to release,
///   even when they speak for the same module or entry.
/// - A reference may be kept as long as the add-in wants, across calls and
///   user actions; release it before the package is removed and before the
///   IDE ends. A reference belongs to the package whose code asked for it,
///   whether it asked inside a call of the IDE's (an expert's Execute, a
///   notification) or from an event of its own forms. What a package still
///   holds when it is removed (Component > Remove Package, or a rebuild the
///   IDE reloads) is listed as leaked and released by the IDE: a later call
///   on it, Release included, is a fault that answers the failure value.
///   What is still referenced when the IDE ends is listed as leaked. A script
///   run fails on either.
/// - When what an interface speaks for goes (the module or file closed, the
///   entry deleted, the menu item removed) the interface stays safe to call
///   and to release: its operations answer their failure value (false, 0, an
///   empty string, null).
/// - A pointer the IDE passes *into* an add-in's operation (the menu item of a
///   click event, the file name of a notification) is borrowed for the length
///   of that call: keep it beyond the call only with AddRef (TRef::Share).
/// - The services object (ToolServices) is never released.
/// - What an add-in hands *to* the IDE is still the add-in's unless the
///   operation says otherwise: RegisterLibraryExpert takes over the expert's
///   reference; AddNotifier takes none (see TIToolServices::AddNotifier).
///
/// **Failures.** Operations answer a failure value rather than throw; where
/// the IDE knows why, it says so in its message pane ("OPERATION: why"). A
/// call on an interface after its last release, or a release too many, is a
/// fault the IDE reports (View > Live Interfaces, and at exit).
///
/// **Threads.** Every call is made on the IDE's one thread.
class TInterface {
public:
  TInterface() = default;
  TInterface(const TInterface &) = delete;
  TInterface &operator=(const TInterface &) = delete;

  /// Adds a reference; answers the new count.
  virtual int AddRef();
  /// Gives a reference back; answers the count left. The object is destroyed
  /// when the last reference goes: do not touch it afterwards.
  virtual int Release();
  /// The interfaces' generation: 3.
  virtual int GetVersion();

protected:
  // Only Release (or the owner of a non-counted object) may destroy it.
  virtual ~TInterface();

private:
  int RefCount = 1;
};

} // namespace ota
