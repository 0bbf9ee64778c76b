// The module, editor, reader, writer and form interfaces the host hands out.
// Each holds a reference to the model object it speaks for; once that object is
// gone (the module closed, the file closed) it answers false, zero or nothing.
#pragma once

#include "ide_counted.h"
#include "ide_model.h"
#include "ota.h"

#include <memory>

namespace ide {

// A new module interface with one reference, or null.
ota::TIModuleInterface *NewModuleInterface(TIdeModel &Model, std::shared_ptr<TModule> Module);

class THostModule : public TCounted<ota::TIModuleInterface> {
public:
  THostModule(TIdeModel &Model, std::shared_ptr<TModule> Module);

  ota::TIEditorInterface *GetEditorInterface() override;
  ota::TIFormInterface *GetFormInterface() override;
  ota::TIResourceFile *GetProjectResource() override;
  bool IsProjectModule() override;
  bool Close() override;
  bool Save(bool ForceSave) override;
  bool Rename(const std::string &NewName) override;
  bool ShowSource() override;
  bool ShowForm() override;
  bool AddNotifier(ota::TIModuleNotifier *Notifier) override;
  bool RemoveNotifier(ota::TIModuleNotifier *Notifier) override;
  // The module spoken for, closed or not.
  const std::shared_ptr<TModule> &Module() const { return FModule; }

private:
  // The module, or null (with a message) when it was closed meanwhile.
  TModule *Live(const char *Operation);
  TIdeModel &FModel;
  std::shared_ptr<TModule> FModule;
};

class THostEditor : public TCounted<ota::TIEditorInterface> {
public:
  THostEditor(TIdeModel &Model, std::shared_ptr<TBuffer> Buffer);

  ota::TIEditReader *CreateReader() override;
  ota::TIEditWriter *CreateWriter() override;
  std::string FileName() override;
  int LinesInBuffer() override;
  bool MarkModified() override;
  int GetViewCount() override;

protected:
  void LastRelease() override { FBuffer.reset(); }

private:
  TIdeModel &FModel;
  std::shared_ptr<TBuffer> FBuffer;
};

class THostReader : public TCounted<ota::TIEditReader> {
public:
  explicit THostReader(std::shared_ptr<TBuffer> Buffer);
  int GetText(int Position, char *Buffer, int Count) override;

protected:
  void LastRelease() override { FBuffer.reset(); }

private:
  std::shared_ptr<TBuffer> FBuffer;
};

// Rewrites the buffer front to back: the original text is copied or skipped up
// to a position, new text is inserted at the current point, and when the
// writer goes the rest of the original follows and the result replaces the
// buffer as one change.
class THostWriter : public TCounted<ota::TIEditWriter> {
public:
  THostWriter(TIdeModel &Model, std::shared_ptr<TBuffer> Buffer);
  bool CopyTo(int Pos) override;
  bool DeleteTo(int Pos) override;
  bool Insert(const char *Text) override;
  int Position() override;

protected:
  void LastRelease() override;

private:
  bool Advance(int Pos, bool Copy);
  // What goes in place of Count bytes of the original from Start.
  struct TEdit {
    std::size_t Start, Count;
    std::string With;
  };
  // The edit that ends at the current point, made when there is none.
  TEdit &EditHere();
  TIdeModel &FModel;
  std::shared_ptr<TBuffer> FBuffer;
  // The buffer as the writer found it: its size and its version.
  std::size_t FOriginalSize;
  std::uint64_t FVersion;
  std::vector<TEdit> FEdits;
  std::size_t FPos = 0;
};

class THostForm : public TCounted<ota::TIFormInterface> {
public:
  explicit THostForm(std::string FileName) : TCounted("form"), FFileName(std::move(FileName)) {}
  std::string GetFileName() override { return FFileName; }

private:
  std::string FFileName;
};

} // namespace ide
