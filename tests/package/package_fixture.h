// The add-in loaded by the host's own loader over a temporary project, with a
// services object that records what the dialogs pass to it.
#pragma once

#include "ide_ledger.h"
#include "ide_model.h"
#include "ide_packages.h"
#include "ide_services.h"
#include "test_app.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

// Loads the add-in over a temporary project and lets tests run its expert under a script. The
// services object passes each operation on to the host's real one, noting the name and argument of
// file and project operations and the bytes of form streams on the way. The fixture opens the
// project, loads the package and keeps its single expert; Play runs that expert, and teardown
// checks that no interface is left alive or released twice.
class TRecordingServices : public ide::THostServices {
public:
  using THostServices::THostServices;
  std::vector<std::pair<std::string, std::string>> Calls;

  // The real operation runs while the arguments are evaluated, so its entry is added to Calls only
  // after it returns.
  bool CloseProject() override { return Record("CloseProject", "", THostServices::CloseProject()); }
  bool OpenProject(const std::string &N) override {
    return Record("OpenProject", N, THostServices::OpenProject(N));
  }
  bool OpenProjectInfo(const std::string &N) override {
    return Record("OpenProjectInfo", N, THostServices::OpenProjectInfo(N));
  }
  bool SaveProject() override { return Record("SaveProject", "", THostServices::SaveProject()); }
  bool CloseFile(const std::string &N) override {
    return Record("CloseFile", N, THostServices::CloseFile(N));
  }
  bool OpenFile(const std::string &N) override { return Record("OpenFile", N, THostServices::OpenFile(N)); }
  bool ReloadFile(const std::string &N) override {
    return Record("ReloadFile", N, THostServices::ReloadFile(N));
  }

  // The bytes of every form stream handed to a creation operation, in order.
  std::vector<std::string> FormStreams;
  bool CreateModule(const std::string &Name, ota::TIStream *Source, ota::TIStream *Form,
                    ota::TCreateModuleFlags Flags) override {
    // Must come before the real call, which may read the stream to its end.
    KeepForm(Form);
    return THostServices::CreateModule(Name, Source, Form, Flags);
  }
  ota::TIModuleInterface *CreateModuleEx(const std::string &Name, const std::string &FormName,
                                         const std::string &Ancestor, const std::string &FileSystem,
                                         ota::TIStream *Source, ota::TIStream *Form,
                                         ota::TCreateModuleFlags Flags) override {
    KeepForm(Form);
    return THostServices::CreateModuleEx(Name, FormName, Ancestor, FileSystem, Source, Form, Flags);
  }
  ota::TIModuleInterface *CreateCppModule(const std::string &Name, const std::string &FormName,
                                          const std::string &Ancestor, const std::string &FileSystem,
                                          ota::TIStream *Header, ota::TIStream *Source, ota::TIStream *Form,
                                          ota::TCreateModuleFlags Flags) override {
    KeepForm(Form);
    return THostServices::CreateCppModule(Name, FormName, Ancestor, FileSystem, Header, Source, Form, Flags);
  }

private:
  // Reads from where the stream stands to its end and puts it back there.
  void KeepForm(ota::TIStream *Form) {
    // A creation without a form adds no entry, so FormStreams can be shorter than the number of
    // creations.
    if (!Form)
      return;
    // Moving by 0 from the current position (origin 1) only reports where the stream stands; the
    // later Seek with origin 0 returns there, so the host reads what it would have read anyway.
    const int At = Form->Seek(0, 1);
    std::string Bytes;
    char Chunk[4096];
    // Stops at the first read that gives nothing or fails. A stream of 5000 bytes comes as 4096,
    // then 904, then 0.
    for (int N; (N = Form->Read(Chunk, int(sizeof Chunk))) > 0;)
      Bytes.append(Chunk, std::size_t(N));
    Form->Seek(At, 0);
    FormStreams.push_back(std::move(Bytes));
  }
  bool Record(const char *Op, const std::string &Arg, bool Result) {
    Calls.emplace_back(Op, Arg);
    return Result;
  }
};

class PackageTest : public ::testing::Test {
protected:
  testing_support::TTempProject Project;
  ide::TIdeModel Model;
  TRecordingServices Services{Model};
  ide::TPackageLoader Loader{&Services};
  ota::TIExpert *Expert = nullptr;

  void SetUp() override {
    // Opened on the model and not through Services, so Calls is still empty when a test begins.
    ASSERT_TRUE(Model.OpenProject(Project.Dir().string(), true));
    std::string Error;
    ASSERT_EQ(Loader.Load(OMBREX_PACKAGE_PATH, Error), ide::TLoadOutcome::Loaded) << Error;
    // Asserted before the index below, which needs at least one expert.
    ASSERT_EQ(Loader.Packages().back().Experts.size(), 1u);
    Expert = Loader.Packages().back().Experts[0];
  }
  void TearDown() override {
    // Forms go first because they may hold interfaces that the ledger would report as alive.
    vcl::Application->DestroyOwnedForms();
    ota::ToolServices = nullptr;
    EXPECT_EQ(ide::TLedger::Instance().Report(), "") << "interfaces left alive or released twice";
  }

  // Chooses the expert's menu item and plays Script on what it opens; the
  // script must play to its end.
  void Play(const char *Script, testing_support::TRecordingDriver *Driver = nullptr) {
    // With a Driver given, that one is played and Script is ignored, so Script may then be null.
    testing_support::TRecordingDriver Own(Script ? Script : "");
    testing_support::TRecordingDriver &D = Driver ? *Driver : Own;
    {
      testing_support::TDriverScope Scope(D);
      Expert->Execute();
    }
    EXPECT_FALSE(D.Failed()) << D.Error().toStdString();
    EXPECT_TRUE(D.Finished()) << "the dialog closed before the script ended";
  }
};
