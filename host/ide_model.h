// What the IDE has open: one project and the editor buffers of open files.
// Every operation answers truthfully and, when it cannot act, says why in the
// message pane and changes nothing.
#pragma once

#include "ide_project.h"

#include <QObject>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ide {

struct TBuffer {
  std::string FileName; // full path
  std::string Text;     // the file's bytes, as the API sees them
  bool Modified = false;
};

class TIdeModel : public QObject {
  Q_OBJECT
public:
  // The project that is open, if any.
  const TProject *Project() const { return FProject ? &*FProject : nullptr; }
  const std::vector<std::unique_ptr<TBuffer>> &Buffers() const { return FBuffers; }
  // The buffer in the front editor tab, or null.
  TBuffer *FrontBuffer() const;
  TBuffer *FindBuffer(const std::string &Name) const;
  void SetFront(TBuffer *Buffer);

  // A name as typed: absolute, else relative to the project's folder when a
  // project is open (unless only the current folder has such a file), else
  // relative to the current folder.
  std::string Resolve(const std::string &Name) const;

  // OpenFiles false reads the project's unit list without opening any file.
  bool OpenProject(const std::string &Name, bool OpenFiles);
  bool CloseProject();
  bool SaveProject();
  bool OpenFile(const std::string &Name);
  bool CloseFile(const std::string &Name);
  bool ReloadFile(const std::string &Name);

  void Message(const std::string &Text);
  const std::vector<std::string> &MessageLines() const { return FMessages; }

signals:
  void ProjectChanged();
  void BuffersChanged();
  void MessageAdded(const QString &Line);

private:
  // Names the modified buffers in Names; true when there are none.
  bool NothingUnsaved(const std::vector<TBuffer *> &Among, std::string &Names) const;
  std::optional<TProject> FProject;
  std::vector<std::unique_ptr<TBuffer>> FBuffers;
  TBuffer *FFront = nullptr;
  std::vector<std::string> FMessages;
};

} // namespace ide
