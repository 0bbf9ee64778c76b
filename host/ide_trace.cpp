/*
 * Keeps the latest trace lines in memory, copies each to a file once one is set, and separately
 * answers whether a named operation is to fail. The tracer and the fault set share no state.
 * Clearing the trace empties only the memory side, while the generation count moves on with each
 * line or clear.
 */
#include "ide_trace.h"

#include <cerrno>
#include <cstring>

namespace ide {

TTracer::~TTracer() {
  if (FFile)
    std::fclose(FFile);
}

// The new file is opened before the old one is closed, so a failure leaves the current trace file
// in use.
bool TTracer::SetFile(const std::string &Path, std::string &Error) {
  std::FILE *F = std::fopen(Path.c_str(), "w");
  if (!F) {
    Error = Path + ": " + std::strerror(errno);
    return false;
  }
  if (FFile)
    std::fclose(FFile);
  FFile = F;
  // Buffering must be set before the first write to the stream. Lines then reach the file when
  // 65536 bytes fill up, on Flush or at closing.
  std::setvbuf(FFile, nullptr, _IOFBF, 1 << 16);
  return true;
}

// The file is written first because the line is then moved into the deque. One call adds one line,
// so dropping one is enough to hold the limit.
void TTracer::Record(std::string Line) {
  if (FFile) {
    std::fwrite(Line.data(), 1, Line.size(), FFile);
    std::fputc('\n', FFile);
  }
  FLines.push_back(std::move(Line));
  if (FLines.size() > Kept)
    FLines.pop_front();
  ++FGeneration;
}

void TTracer::Clear() {
  FLines.clear();
  ++FGeneration;
}

void TTracer::Flush() {
  if (FFile)
    std::fflush(FFile);
}

// Names are stored as given, so "Save" and "module.Save" are separate entries and switching one
// off leaves the other active.
void TFaults::Set(const std::string &Operation, bool On) {
  if (On)
    FOps.insert(Operation);
  else
    FOps.erase(Operation);
}

bool TFaults::Fails(std::string_view Interface, std::string_view Operation) const {
  if (FOps.empty())
    return false;
  for (const std::string &F : FOps) {
    if (F == Operation)
      return true;
    // Split at the first dot: "module.Save" gives "module" and "Save", and both must match
    // exactly. A bare "Save" has already matched above, whatever the interface.
    const std::size_t Dot = F.find('.');
    if (Dot != std::string::npos && std::string_view(F).substr(0, Dot) == Interface &&
        std::string_view(F).substr(Dot + 1) == Operation)
      return true;
  }
  return false;
}

const std::set<std::string> &TFaults::Known() {
  static const std::set<std::string> K = {
      // services
      "CloseProject", "OpenProject", "OpenProjectInfo", "SaveProject", "CloseFile", "OpenFile", "ReloadFile",
      "CreateModule", "CreateModuleEx", "GetProjectName", "GetUnitCount", "GetUnitName", "EnumProjectUnits",
      "GetFormCount", "GetFormName", "GetCurrentFile", "IsFileOpen", "GetNewModuleName", "GetModuleCount",
      "GetModuleName", "GetComponentCount", "GetComponentName", "GetModuleInterface",
      "GetFormModuleInterface", "GetMainMenu", "AddNotifier", "RemoveNotifier", "CreateCppModule",
      // module
      "GetEditorInterface", "GetFormInterface", "GetProjectResource", "IsProjectModule", "Close", "Save",
      "Rename", "ShowSource", "ShowForm",
      // editor, reader, writer, form
      "CreateReader", "CreateWriter", "FileName", "LinesInBuffer", "MarkModified", "GetViewCount", "GetText",
      "CopyTo", "DeleteTo", "Insert", "Position", "GetFileName",
      // menus
      "GetMenuItems", "FindMenuItem", "GetIndex", "GetItemCount", "GetItem", "GetName", "GetParent",
      "GetCaption", "GetShortCut", "GetFlags", "GetGroupIndex", "GetHint", "GetContext", "GetMenuClick",
      // resources
      "GetEntryCount", "GetEntry", "GetEntryFromHandle", "FindEntry", "DeleteHandle", "CreateEntry",
      "GetResourceType", "GetResourceName", "Change", "GetHeaderValue", "SetHeaderValue", "GetData",
      "GetDataSize", "SetDataSize", "GetEntryHandle"};
  return K;
}

} // namespace ide
