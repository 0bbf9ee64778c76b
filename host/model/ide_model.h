// What the IDE has open: one project, the editor buffers of open files and the
// modules handed out over them. Every operation answers truthfully and, when it
// cannot act, says why in the message pane and changes nothing.
#pragma once

#include "ide_document.h"
#include "ide_files.h"
#include "ide_notifiers.h"
#include "ide_project.h"
#include "ota_notifiers.h"

#include <QObject>

class QFileSystemWatcher;
class QTimer;

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ide {

class TProjectResources;
class TRecoveryCopies;
struct TRecoveryCopy;

struct TBuffer {
  TBuffer(std::string File, std::string Bytes) : FileName(std::move(File)), Doc(std::move(Bytes)) {}
  std::string FileName; // full path
  // The file's bytes as the API sees them, and their undo; the editor views
  // of the buffer show it and change it.
  TDocument Doc;
  std::string Text() const { return Doc.Text(); }
  // The file as the kernel finds it (links followed), found once when it
  // was opened: where it is read from and written to.
  std::string RealPath;
  // The file as this buffer last read or wrote it: a save never overwrites
  // what someone else wrote since.
  TDiskStamp Disk;
  // The change on disk the user was last asked about.
  TDiskStamp Asked;
  bool Modified = false;
  bool Visible = false; // shown in an editor tab
  bool Closed = false;  // no longer open; interfaces on it answer nothing
  int Writers = 0;      // live edit writers
};

// A module: a project unit's source (or any open file) with the notifiers that
// watch it. It lives from the first request for it until it is closed.
struct TModule {
  std::string FileName;
  bool Deleted = false;
  TNotifierList<ota::TIModuleNotifier> Notifiers;
};

class TIdeModel : public QObject {
  Q_OBJECT
public:
  TIdeModel();
  ~TIdeModel() override;

  // --- project and files ---------------------------------------------------
  const TProject *Project() const { return FProject ? &*FProject : nullptr; }
  const std::vector<std::shared_ptr<TBuffer>> &Buffers() const { return FBuffers; }
  // The buffers shown in editor tabs, in tab order.
  std::vector<TBuffer *> VisibleBuffers() const;
  // The buffer in the front editor tab, or null.
  TBuffer *FrontBuffer() const { return FFront; }
  TBuffer *FindBuffer(const std::string &Name) const;
  std::shared_ptr<TBuffer> SharedBuffer(const TBuffer *Buffer) const;
  void SetFront(TBuffer *Buffer);

  // A name as typed: absolute, else relative to the project's folder when a
  // project is open (unless only the current folder has such a file), else
  // relative to the current folder.
  std::string Resolve(const std::string &Name) const;

  // OpenFiles false reads the project's unit list without opening any file.
  // ReadAhead, when it read the same project, stands for reading it again.
  bool OpenProject(const std::string &Name, bool OpenFiles, TProjectRead *ReadAhead = nullptr);
  bool CloseProject();
  bool SaveProject();
  // Every modified buffer, with the project's resources and desktop when a
  // project is open; loose files alone when none is.
  bool SaveModified();
  // Opens into a buffer; Show also puts it in an editor tab in front.
  bool OpenFile(const std::string &Name, bool Show = true);
  // While held, the watch of a desktop's files waits (a window being drawn
  // with them first); let go, it is done.
  void HoldWatches(bool Hold);
  bool CloseFile(const std::string &Name);
  bool ReloadFile(const std::string &Name);
  // Leaving without saving: every buffer and the resources count as unchanged.
  void DiscardChanges();
  bool ResourcesModified() const;
  // File > Save: the one buffer, whole or not at all.
  bool SaveFile(TBuffer &Buffer);
  // Replaces a buffer's text as one change that Undo takes back.
  void ChangeBuffer(TBuffer &Buffer, std::string Text);
  // What follows a change of a buffer's document: it is modified, its module
  // hears of it and the window shows it.
  void BufferEdited(TBuffer &Buffer);
  // Changes the model makes to a document while one lives are its own, told
  // of by the model once for all of them; any other change of a document
  // (a view's typing) is told of as it comes.
  class TOwnEdit {
  public:
    explicit TOwnEdit(TIdeModel &Model) : FModel(Model) { ++FModel.FOwnEdits; }
    ~TOwnEdit() { --FModel.FOwnEdits; }
    TOwnEdit(const TOwnEdit &) = delete;
    TOwnEdit &operator=(const TOwnEdit &) = delete;

  private:
    TIdeModel &FModel;
  };
  bool Undo(TBuffer &Buffer);
  // Puts back what the last Undo took back, as one change.
  bool Redo(TBuffer &Buffer);
  // Project > Add to Project / Remove from Project.
  bool AddToProject(const std::string &FileName, const std::string &FormName);
  bool RemoveFromProject(const std::string &FileName);
  // Project > Make: every unit's files exist and every form file parses.
  bool Make();

  // What CreateModule and its kin ask for. Null texts stand for null streams.
  struct TCreateRequest {
    const char *Operation = "";
    std::string ModuleName{}, FormName{}, AncestorClass{}, FileSystem{};
    const std::string *Header = nullptr;
    const std::string *Source = nullptr;
    const std::string *FormResource = nullptr; // a component resource
    std::uint16_t Flags = 0;
  };
  std::shared_ptr<TModule> CreateUnit(const TCreateRequest &Request);

  // --- modules ---------------------------------------------------------------
  // The module of a project unit's source, its header or form file, or of an
  // open file; null (with a message) for anything else.
  std::shared_ptr<TModule> ModuleFor(const std::string &FileName, const char *Operation);
  std::shared_ptr<TModule> ModuleForForm(const std::string &FormName);
  const TProjectUnit *UnitOf(const TModule &Module) const;
  bool IsProjectModule(const TModule &Module) const;
  // The form file of a module: a project unit's when the project names a form for it; for a
  // module outside the project (created without cmAddToProject, or opened), the .dfm beside its
  // source when there is one, open or on disk. Empty for none.
  std::string FormFileOf(const TModule &Module) const;
  void NotifyModule(TModule &Module, ota::TNotifyCode Code);
  // Notifies the module of a file, if one was handed out: a source or header
  // change goes to its module as an editor change, a form file change as a
  // form change.
  void NotifyFile(const std::string &FileName, ota::TNotifyCode Code);
  // The module handed out over a file, if any: a unit's source, header and
  // form file belong to the unit's module, the project's resources to the
  // project's.
  std::shared_ptr<TModule> WatcherOf(const std::string &FileName) const;
  bool CloseModule(TModule &Module);
  bool SaveModule(TModule &Module, bool Force);
  bool RenameModule(TModule &Module, const std::string &NewName);
  bool ShowSource(TModule &Module);
  bool ShowForm(TModule &Module);
  // The project's resources, read when first asked for; null with a message
  // when the file cannot be read.
  TProjectResources *Resources();
  // The form file on show in the form pane, empty when none.
  const std::string &ShownForm() const { return FShownForm; }

  // --- files changed by someone else -------------------------------------------
  // What to do about a modified buffer whose file someone else changed: read
  // the file again (the changes go), keep the buffer and write over the file,
  // or neither for now. Unset, nothing is written over.
  enum class TDiskAnswer { Reload, Overwrite, Cancel };
  std::function<TDiskAnswer(const TBuffer &)> AskAboutDiskChange;
  // Compares every buffer with its file: one not modified takes the file in,
  // a modified one asks. The file watcher calls it on every change it sees.
  void CheckDiskChanges();

  // --- recovery copies -----------------------------------------------------------
  // While a buffer is modified, a copy of its text is kept, written a moment
  // after the changes stop: a project's file's in the project's folder, any
  // other file's in the folder KeepLooseRecoveryIn names. A copy goes when
  // its buffer is saved or its changes are discarded. Copies that a host
  // which is gone left are offered when the project opens (the project's)
  // or by OfferLooseRecovery (the others): restored (the buffers show them
  // as unsaved changes), discarded, or kept for the next time. Unset, they
  // are kept.
  enum class TRecoveryAnswer { Restore, Discard, Keep };
  // Whose copies are offered: the project's being opened, or those of files
  // of no project.
  enum class TRecoveryOf { Project, LooseFiles };
  std::function<TRecoveryAnswer(const std::vector<std::string> &Files, TRecoveryOf Whose)> AskAboutRecovery;
  // How long after the last change the copies are written.
  static constexpr int RecoveryDelayMs = 1000;
  // Writes the copy of every modified buffer that has none of its text as it
  // stands; the timer calls it.
  void KeepRecoveryCopies();
  // Where the copies of files of no project are kept (made with the first);
  // until it is named, they have none.
  void KeepLooseRecoveryIn(const std::string &Folder);
  // Offers what hosts that are gone left of files of no project; a host asks
  // once, as it starts, whatever project it opens.
  void OfferLooseRecovery();

  // --- add-in notifiers --------------------------------------------------------
  TNotifierList<ota::TIAddInNotifier> AddInNotifiers;
  // Sends a file notification; answers false when a notifier cancelled it.
  bool FileNotify(ota::TFileNotification Code, const std::string &FileName);
  void EventNotify(ota::TEventNotification Code, bool Flag);

  // --- desktops ----------------------------------------------------------------
  // The IDE's own desktop and the project's (open files, front tab).
  void LoadDefaultDesktop();
  void SaveDefaultDesktop();
  std::string DefaultDesktopFile() const;
  std::string ProjectDesktopFile() const;

  void Message(const std::string &Text);
  const std::vector<std::string> &MessageLines() const { return FMessages; }

signals:
  void ProjectChanged();
  void BuffersChanged();
  void FormShown();
  void MessageAdded(const QString &Line);

private:
  // The project's files: its units' sources, headers and forms, and anything
  // in its folder.
  bool BelongsToProject(const std::string &File, TUnitFiles &Units) const;
  // Takes away the temporaries that interrupted saves of the project's files
  // left, each said in the message pane; Listing is the project's folder.
  void RemoveLeftovers(const std::string &Op, const TFolderListing &Listing);
  std::vector<std::string> OpenFilesOf(const std::function<bool(const std::string &)> &Which) const;
  // True (with a message for Op) when one of these open files (named as
  // their buffers are) is modified.
  bool AnyUnsaved(const std::vector<std::string> &Files, const std::string &Op);
  void DropBuffer(TBuffer *Buffer);
  // OpenFile, with the file's buffer in Opened (null when a notifier closed
  // it again as it opened).
  bool OpenBuffer(const std::string &Name, bool Show, TBuffer *&Opened);
  // A change of the document not of the model's own (typing in a view).
  void DocumentEdited(TBuffer &Buffer);
  void DropBuffers(const std::function<bool(const TBuffer &)> &Which);
  // Brings an open buffer to the front tab; the module of a source hears it is
  // selected, whether it was in front already or not.
  void Select(TBuffer &Buffer);
  void DeleteModule(const std::string &FileName);
  void LoadDesktop(const std::string &File, ota::TFileNotification Code);
  bool SaveDesktop(const std::string &File, ota::TFileNotification Code);
  // The folder of the project a file belongs to (the open one's, or a folder
  // above the file that holds a main source); empty for a file of none.
  std::string ProjectFolderOf(const std::string &File) const;
  // Which desktop is read or written: the project's (with the project's
  // folder, its links followed once for all the entries) or the IDE's own.
  struct TDesktopScope {
    bool ForProject = false;
    std::string RealFolder;
  };
  TDesktopScope DesktopScope(ota::TFileNotification Code) const;
  // Where a path leads (ResolvedPath), through the resolver of the desktop
  // being read or written, when there is one.
  std::string RealPathOf(const std::string &Path) const;
  // While one stands, the model resolves paths through Paths.
  class TPathPass {
  public:
    TPathPass(TIdeModel &Model, TPathResolver &Paths) : FModel(Model), FBefore(Model.FPassPaths) {
      Model.FPassPaths = &Paths;
    }
    ~TPathPass() { FModel.FPassPaths = FBefore; }
    TPathPass(const TPathPass &) = delete;
    TPathPass &operator=(const TPathPass &) = delete;

  private:
    TIdeModel &FModel;
    TPathResolver *FBefore;
  };
  // How a file is named in a desktop: relative to the project's folder in the
  // project's, the full path in the IDE's own; empty when it does not belong.
  std::string DesktopEntry(const std::string &File, const TDesktopScope &Scope) const;
  // The file an entry names, or empty with Why when it is not to be opened.
  std::string DesktopPath(const std::string &Entry, const TDesktopScope &Scope, std::string &Why) const;
  bool MakeMainForm(const std::string &FormName);
  // cmUnNamed: the first UnitN and FormN that the project does not use.
  void FreshUnitNames(std::string &Name, std::string &FormName) const;
  // Writes a new unit's source, header and form file from the request's
  // streams or the templates; false with Why, nothing written, when it cannot.
  bool WriteNewUnit(const TCreateRequest &Request, const std::string &Source, std::string &FormName,
                    std::string &Why);
  // Writes the files whole and clears the modified mark of the buffers whose
  // files landed (Saved matches the first entries of Writes); Landed gets the
  // files written.
  bool WriteBuffers(const char *Op, const std::vector<TFileWrite> &Writes,
                    const std::vector<TBuffer *> &Saved, std::vector<std::string> &Landed);
  // A module handed out over files about to be saved, with those files.
  struct TSaving {
    std::shared_ptr<TModule> Module;
    std::vector<std::string> Files;
  };
  std::vector<TSaving> WatchersOf(const std::vector<std::string> &Files) const;
  // ncBeforeSave, and ncFormSaving when the module's form file is among them.
  void NotifyBeforeSave(const std::vector<TSaving> &Watchers);
  // ncAfterSave to each module whose files all landed.
  void NotifyAfterSave(const std::vector<TSaving> &Watchers, const std::vector<std::string> &Landed);
  // The resources are saved when modified, or when their file does not exist yet.
  bool ResourcesWillBeWritten() const;
  bool WriteMainSource(const std::string &Text, std::string &Error);
  // The main source's Text with the use line of the unit file Path put
  // through Edit (which answers the line anew, empty to take it away); Found
  // says whether there was one.
  std::string EditUseLine(const std::string &Text, const std::string &Path, bool &Found,
                          const std::function<std::string(std::string, const TUseLine &)> &Edit) const;
  bool SaveModifiedAs(const std::string &Op);
  // Before Op writes these buffers: each whose file changed on disk since it
  // was read is read again (and leaves the list) or kept to be written over,
  // as the user answers; false when the user cancelled (said in the pane).
  // Saving false: only the answer is taken, nothing is cancelled.
  bool ConfirmOverwrites(const std::string &Op, std::vector<TBuffer *> &Buffers, bool Saving = true);
  // The buffer takes the file's bytes as read from the disk.
  void TakeFromDisk(TBuffer &Buffer, std::string Text, const TDiskStamp &Stamp);
  // The buffer of the file named Path (resolved, as buffers are named), or
  // of the file Real (where a name leads, links followed); null for none.
  TBuffer *BufferNamed(const std::string &Path) const;
  TBuffer *BufferOfFile(const std::string &Real) const;
  // Watches these buffers' files, and their folders unless told not to.
  // Changed (when given) is set when a file is no longer as its buffer last
  // read or wrote it.
  void Watch(const std::vector<const TBuffer *> &Buffers, bool WithFolders = true, bool *Changed = nullptr);
  // A desktop's files are watched once the event loop turns again, or once
  // the watches are no longer held: then each is looked at as it is
  // watched, and one changed since it was read is taken as changed on disk.
  void WatchOpenedSoon();
  void WatchOpened();
  std::vector<const TBuffer *> AllBuffers() const;
  // Watches again each open file the watcher let go of.
  void Rewatch();
  // Stops watching what no open buffer needs.
  void UnwatchClosed();
  // What saving these buffers writes: each to its file as found when it was
  // opened, as long as it is still as this buffer last saw it.
  static std::vector<TFileWrite> WritesOf(const std::vector<TBuffer *> &Buffers);
  // The stamps of the files written, for the buffers they came from.
  void NoteWritten(const std::vector<TBuffer *> &Saved, const std::vector<TDiskStamp> &Stamps);

  // One folder of recovery copies, and whether it is failing (said once,
  // not at every change).
  struct TRecoveryPlace {
    std::unique_ptr<TRecoveryCopies> Copies;
    bool Failing = false;
  };
  // Where a buffer's copy is kept: with the project's when it is one of the
  // project's files, else with the loose files'; null when nowhere.
  TRecoveryPlace *RecoveryPlaceOf(const TBuffer &Buffer, TUnitFiles *Units);
  // A change of a buffer: its copy is written once the changes stop.
  void RecoveryChange();
  // The copies of buffers no longer modified go.
  void DropStaleRecoveryCopies();
  // What hosts that are gone left in Place, offered to the user.
  void OfferRecovery(const std::string &Op, TRecoveryPlace &Place, TRecoveryOf Whose);
  bool RestoreCopy(const std::string &Op, const TRecoveryCopy &Copy, TRecoveryOf Whose);

  std::optional<TProject> FProject;
  std::vector<std::shared_ptr<TBuffer>> FBuffers;
  TBuffer *FFront = nullptr;
  std::map<std::string, std::shared_ptr<TModule>> FModules;
  std::unique_ptr<TProjectResources> FResources;
  std::string FShownForm;
  std::vector<std::string> FMessages;
  int FOwnEdits = 0;
  bool FLoadingDesktop = false;
  TPathResolver *FPassPaths = nullptr;
  std::unique_ptr<QFileSystemWatcher> FWatcher;
  bool FWatchPending = false;
  bool FWatchesHeld = false;
  bool FCheckingDisk = false;
  bool FCheckAgain = false;
  TRecoveryPlace FRecovery;      // the project's files'
  TRecoveryPlace FLooseRecovery; // every other file's
  bool FLooseOffered = false;
  std::unique_ptr<QTimer> FRecoveryTimer;
};

} // namespace ide
