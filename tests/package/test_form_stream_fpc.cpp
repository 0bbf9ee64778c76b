// The form streams of the Creation page read by an independent reader: Free
// Pascal's class library, through a small program of ours (formtext.pas)
// compiled with fpc when it is installed.
#include "package_fixture.h"

#include <QProcess>
#include <QStringList>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// Creates three modules from the Creation page, then has a compiled Free Pascal program turn each
// recorded form stream into text and compares the result. RunProgram carries both the compiler and
// the reader, and its result tells a program that ran from one that did not. The test is skipped
// where the compiler is absent.
struct TRun {
  // Stays -1 when the program did not start, crashed or ran out of time, so a check for 0 fails in
  // those cases too.
  int Exit = -1;
  std::string Out, Err;
};

TRun RunProgram(const QString &Program, const QStringList &Args) {
  QProcess P;
  P.start(Program, Args);
  TRun R;
  // Waits up to two minutes; a failed start also returns false here.
  if (!P.waitForFinished(120000) || P.exitStatus() != QProcess::NormalExit)
    return R;
  R.Exit = P.exitCode();
  R.Out = P.readAllStandardOutput().toStdString();
  R.Err = P.readAllStandardError().toStdString();
  return R;
}

std::string WithoutCarriageReturns(std::string S) {
  std::erase(S, '\r');
  return S;
}

} // namespace

TEST_F(PackageTest, FormStreamsOfTheCreationOperationsReadInFreePascal) {
  const std::string Fpc = OMBREX_FPC;
  // Skipping, unlike failing, keeps the suite usable on machines without the compiler.
  if (Fpc.empty() || !fs::exists(Fpc))
    GTEST_SKIP()
        << "fpc (Free Pascal, Debian package fp-compiler) is not installed: the form streams were not "
           "checked by an independent reader";

  const fs::path Work = Project.Dir() / "fpc";
  fs::create_directories(Work);
  const TRun Built =
      RunProgram(QString::fromStdString(Fpc),
                 {"-v0", "-FU" + QString::fromStdString(Work.string()),
                  "-o" + QString::fromStdString((Work / "formtext").string()), OMBREX_FORMTEXT_PAS});
  ASSERT_EQ(Built.Exit, 0) << Built.Out << Built.Err;

  // FormName is not set before the first creation, so that form carries the field's initial text,
  // "FormName".
  Play("page \"Creation\"\n"
       "set FileSystem \"\"\n"
       "set ModuleName \"ViaModule\"\n"
       "click CreateModule\n"
       "expect rCreateModule \"true\"\n"
       "set ModuleName \"ViaModuleEx\"\n"
       "set FormName \"ExForm\"\n"
       "click CreateModuleEx\n"
       "form \"ViaModuleEx\"\n"
       "key Esc\n"
       "form \"Tool Services\"\n"
       "set ModuleName \"ViaCpp\"\n"
       "set FormName \"CppForm\"\n"
       "click CreateCppModule\n"
       "form \"ViaCpp\"\n"
       "key Esc\n"
       "form \"Tool Services\"\n"
       "key Esc\n");

  // In the order of the clicks above, since streams are matched to names by position.
  const char *const Forms[] = {"FormName", "ExForm", "CppForm"};
  ASSERT_EQ(Services.FormStreams.size(), std::size(Forms));
  for (std::size_t I = 0; I < std::size(Forms); ++I) {
    const std::string Name = Forms[I];
    SCOPED_TRACE(Name);
    const fs::path File = Work / (Name + ".res");
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // reader opens it.
    std::ofstream(File, std::ios::binary) << Services.FormStreams[I];
    const TRun Text =
        RunProgram(QString::fromStdString((Work / "formtext").string()), {QString::fromStdString(File)});
    ASSERT_EQ(Text.Exit, 0) << Text.Err;
    EXPECT_EQ(WithoutCarriageReturns(Text.Out), "object " + Name + ": T" + Name + "\n" +
                                                    "  Width = 200\n"
                                                    "  Height = 150\n"
                                                    "  Caption = '" +
                                                    Name + "'\n" +
                                                    "  Position = poDefaultPosOnly\n"
                                                    "end\n");
  }
}
