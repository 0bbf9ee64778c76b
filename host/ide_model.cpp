#include "ide_model.h"

#include "ide_files.h"

#include <filesystem>

namespace ide {

namespace fs = std::filesystem;

TBuffer *TIdeModel::FrontBuffer() const { return FFront; }

TBuffer *TIdeModel::FindBuffer(const std::string &Name) const {
  if (Name.empty())
    return nullptr;
  const std::string Path = Resolve(Name);
  for (const auto &B : FBuffers)
    if (B->FileName == Path)
      return B.get();
  return nullptr;
}

void TIdeModel::SetFront(TBuffer *Buffer) {
  if (FFront == Buffer)
    return;
  FFront = Buffer;
  emit BuffersChanged();
}

std::string TIdeModel::Resolve(const std::string &Name) const {
  if (Name.empty())
    return {};
  const fs::path P(Name);
  if (P.is_absolute())
    return P.lexically_normal().string();
  if (!FProject)
    return CleanPath(Name);
  // The project's folder wins unless only the current folder has the file.
  const std::string InProject = (fs::path(FProject->Folder) / P).lexically_normal().string();
  const std::string InCurrent = CleanPath(Name);
  std::error_code EC;
  if (!fs::exists(InProject, EC) && fs::exists(InCurrent, EC))
    return InCurrent;
  return InProject;
}

void TIdeModel::Message(const std::string &Text) {
  FMessages.push_back(Text);
  emit MessageAdded(QString::fromStdString(Text));
}

bool TIdeModel::NothingUnsaved(const std::vector<TBuffer *> &Among, std::string &Names) const {
  for (const TBuffer *B : Among)
    if (B->Modified)
      Names += (Names.empty() ? "" : ", ") + fs::path(B->FileName).filename().string();
  return Names.empty();
}

bool TIdeModel::OpenProject(const std::string &Name, bool OpenFiles) {
  const char *Op = OpenFiles ? "OpenProject" : "OpenProjectInfo";
  std::string Error;
  std::optional<TProject> P = TProject::Load(Resolve(Name), Error);
  if (!P) {
    Message(std::string(Op) + ": " + Error);
    return false;
  }
  if (FProject && !CloseProject()) {
    Message(std::string(Op) + ": " + FProject->Name + " stays open");
    return false;
  }
  FProject = std::move(P);
  emit ProjectChanged();
  Message(std::string(Op) + ": opened " + FProject->MainSource);
  if (OpenFiles)
    OpenFile(FProject->MainSource);
  return true;
}

bool TIdeModel::CloseProject() {
  if (!FProject) {
    Message("CloseProject: no project is open");
    return false;
  }
  // The project's files are those in its folder; a modified one keeps the
  // project open rather than lose the change.
  std::vector<TBuffer *> Mine;
  for (const auto &B : FBuffers)
    if (fs::path(B->FileName).parent_path() == fs::path(FProject->Folder))
      Mine.push_back(B.get());
  std::string Unsaved;
  if (!NothingUnsaved(Mine, Unsaved)) {
    Message("CloseProject: " + Unsaved + " has unsaved changes; save or close it first");
    return false;
  }
  std::erase_if(FBuffers, [&Mine](const std::unique_ptr<TBuffer> &B) {
    return std::find(Mine.begin(), Mine.end(), B.get()) != Mine.end();
  });
  if (std::find(Mine.begin(), Mine.end(), FFront) != Mine.end())
    FFront = FBuffers.empty() ? nullptr : FBuffers.back().get();
  Message("CloseProject: closed " + FProject->Name);
  FProject.reset();
  emit BuffersChanged();
  emit ProjectChanged();
  return true;
}

bool TIdeModel::SaveProject() {
  if (!FProject) {
    Message("SaveProject: no project is open");
    return false;
  }
  std::vector<TFileWrite> Writes;
  std::vector<TBuffer *> Saved;
  for (const auto &B : FBuffers)
    if (B->Modified) {
      Writes.push_back({B->FileName, B->Text});
      Saved.push_back(B.get());
    }
  std::string Error;
  if (!WriteFilesWhole(Writes, Error)) {
    Message("SaveProject: nothing saved: " + Error);
    return false;
  }
  for (TBuffer *B : Saved)
    B->Modified = false;
  Message("SaveProject: " + std::to_string(Saved.size()) + " file(s) saved");
  emit BuffersChanged();
  return true;
}

bool TIdeModel::OpenFile(const std::string &Name) {
  if (Name.empty()) {
    Message("OpenFile: no file name given");
    return false;
  }
  if (TBuffer *Open = FindBuffer(Name)) {
    SetFront(Open);
    return true;
  }
  const std::string Path = Resolve(Name);
  auto B = std::make_unique<TBuffer>();
  std::string Error;
  if (!ReadWholeFile(Path, B->Text, Error)) {
    Message("OpenFile: " + Error);
    return false;
  }
  B->FileName = Path;
  FFront = B.get();
  FBuffers.push_back(std::move(B));
  emit BuffersChanged();
  return true;
}

bool TIdeModel::CloseFile(const std::string &Name) {
  TBuffer *B = FindBuffer(Name);
  if (!B) {
    Message("CloseFile: " + (Name.empty() ? std::string("no file name given") : Name + " is not open"));
    return false;
  }
  if (B->Modified) {
    Message("CloseFile: " + B->FileName + " has unsaved changes; save it first");
    return false;
  }
  std::erase_if(FBuffers, [B](const std::unique_ptr<TBuffer> &P) { return P.get() == B; });
  if (FFront == B)
    FFront = FBuffers.empty() ? nullptr : FBuffers.back().get();
  emit BuffersChanged();
  return true;
}

bool TIdeModel::ReloadFile(const std::string &Name) {
  TBuffer *B = FindBuffer(Name);
  if (!B) {
    Message("ReloadFile: " + (Name.empty() ? std::string("no file name given") : Name + " is not open"));
    return false;
  }
  std::string Text, Error;
  if (!ReadWholeFile(B->FileName, Text, Error)) {
    Message("ReloadFile: " + Error + "; the buffer is kept");
    return false;
  }
  if (B->Modified)
    Message("ReloadFile: " + B->FileName + ": unsaved changes replaced by the file on disk");
  B->Text = std::move(Text);
  B->Modified = false;
  emit BuffersChanged();
  return true;
}

} // namespace ide
