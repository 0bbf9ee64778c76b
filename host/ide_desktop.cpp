// Desktops: the IDE's own and the project's, the open files and the front tab.
#include "ide_model.h"

#include "ide_files.h"
#include "ide_names.h"

#include <cstdlib>
#include <filesystem>

namespace ide {

namespace fs = std::filesystem;

// --- desktops --------------------------------------------------------------------

std::string TIdeModel::DefaultDesktopFile() const {
  // A variable that is set but empty counts as unset, so the next place is tried.
  if (const char *Dir = std::getenv("OMBREX_IDE_CONFIG"); Dir && *Dir)
    return (fs::path(Dir) / "default.dsk").string();
  if (const char *Xdg = std::getenv("XDG_CONFIG_HOME"); Xdg && *Xdg)
    return (fs::path(Xdg) / "ombrex-ide" / "default.dsk").string();
  if (const char *Home = std::getenv("HOME"); Home && *Home)
    return (fs::path(Home) / ".config" / "ombrex-ide" / "default.dsk").string();
  return {};
}

// Empty without a project, which LoadDesktop and SaveDesktop take as nothing to do. Otherwise
// /p/App.cpp gives /p/App.dsk.
std::string TIdeModel::ProjectDesktopFile() const {
  if (!FProject)
    return {};
  return fs::path(FProject->MainSource).replace_extension(".dsk").string();
}

void TIdeModel::LoadDefaultDesktop() { LoadDesktop(DefaultDesktopFile(), ota::fnDefaultDesktopLoad); }
void TIdeModel::SaveDefaultDesktop() { SaveDesktop(DefaultDesktopFile(), ota::fnDefaultDesktopSave); }

void TIdeModel::LoadDesktop(const std::string &File, ota::TFileNotification Code) {
  if (File.empty())
    return;
  std::string Text, Error;
  if (!ReadWholeFile(File, Text, Error))
    return; // No desktop yet: nothing to restore.
  // Sent only once the file was read, so a missing desktop raises no notification.
  FileNotify(Code, File);
  std::string Front;
  std::size_t Start = 0;
  while (Start < Text.size()) {
    std::size_t End = Text.find('\n', Start);
    End = End == std::string::npos ? Text.size() : End;
    const std::string Line = Text.substr(Start, End - Start);
    Start = End + 1;
    // Files that are gone since the desktop was saved are skipped. The "[Desktop]" heading matches
    // neither prefix and is passed over.
    if (Line.rfind("File=", 0) == 0 && Exists(Line.substr(5)))
      OpenFile(Line.substr(5), true);
    else if (Line.rfind("Front=", 0) == 0)
      Front = Line.substr(6);
  }
  // Looked up after the loop, when the listed files have been opened; a front file without a
  // buffer changes nothing.
  if (TBuffer *B = FindBuffer(Front))
    SetFront(B);
}

bool TIdeModel::SaveDesktop(const std::string &File, ota::TFileNotification Code) {
  if (File.empty())
    return false;
  FileNotify(Code, File);
  std::string Text = "[Desktop]\n";
  // The default desktop lists every visible buffer; a project's lists only those in the project's
  // folder.
  for (TBuffer *B : VisibleBuffers())
    if (Code == ota::fnDefaultDesktopSave || !FProject || SameFolder(B->FileName, FProject->Folder))
      Text += "File=" + B->FileName + "\n";
  if (FFront)
    Text += "Front=" + FFront->FileName + "\n";
  std::error_code EC;
  // EC is not looked at: whether the save succeeded is decided by the write below.
  fs::create_directories(fs::path(File).parent_path(), EC);
  std::string Error;
  if (!WriteFilesWhole({{File, Text}}, Error)) {
    Message("Desktop not saved: " + Error);
    return false;
  }
  return true;
}

} // namespace ide
