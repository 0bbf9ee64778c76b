/*
 * Creates units and forms through the host services and checks what lands on disk, in the project
 * source and in the message lines. Forms start as component images, are written out as binary
 * resources and are handed over through stream adapters, just as plain source text is. Each
 * interface returned by a successful creation carries one reference that the test gives back,
 * expecting a count of 0. Refused requests must leave neither files nor project entries behind.
 * Most tests use the fixture's open project; the last one runs without any.
 */
#include "host_fixture.h"

#include "vcl_compstream.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;
using namespace ota;

namespace {

// The bytes are copied with their explicit size because a binary resource may hold zero bytes, at
// which a plain C string would end.
std::string ResourceOf(const vcl::TComponentImage &Form) {
  vcl::TMemoryStream S;
  vcl::WriteComponentRes(&S, Form.Name, Form);
  return std::string(static_cast<const char *>(S.Memory()), std::size_t(S.GetSize()));
}

// A form as the add-in builds one for the creation operations.
std::string FormResource(const std::string &Name) {
  // An empty Name gives the class "T" and no component name, which is how the nameless form
  // further down is made.
  vcl::TComponentImage F;
  F.ClassName = "T" + Name;
  F.Name = Name;
  // The caption repeats the name on purpose: a caption equal to the form's name follows it when
  // the form is renamed, which the naming test checks.
  F.Properties = {{"Position", vcl::TComponentImage::IdentValue("poDefaultPosOnly")},
                  {"Caption", vcl::TComponentImage::StringValue(Name)},
                  {"Width", vcl::TComponentImage::IntValue(200)},
                  {"Height", vcl::TComponentImage::IntValue(150)}};
  return ResourceOf(F);
}

// A memory stream adapter over bytes, rewound, as the add-in hands them over.
struct TStreamArg {
  // Mem is declared first because the adapter is built on its address.
  vcl::TMemoryStream Mem;
  TIMemoryStream *Adapter;
  explicit TStreamArg(const std::string &Bytes) : Adapter(new TIMemoryStream(&Mem)) {
    Mem.WriteBuffer(Bytes.data(), int(Bytes.size()));
    // Writing leaves the position at the end, where a reader would find nothing more to read.
    Mem.SetPosition(0);
  }
  // The adapter belongs to this struct and goes before Mem does, so it must stay in scope for as
  // long as a creation call uses it.
  ~TStreamArg() { delete Adapter; }
};

} // namespace

TEST_F(HostTest, CreateCppModuleWritesTheUnitFromItsStreams) {
  TRecordingAddIn N;
  // Registered before the creation so that the notification about the added unit isn't missed.
  Services.AddNotifier(&N);
  TStreamArg Header("// header\r\n"), Source("// source\r\n"), Form(FormResource("Dialog"));
  TIModuleInterface *M =
      Services.CreateCppModule("Dialog1", "Dialog", "TForm", "", Header.Adapter, Source.Adapter, Form.Adapter,
                               cmAddToProject | cmShowSource | cmMarkModified);
  ASSERT_NE(M, nullptr) << Model.MessageLines().back();
  EXPECT_EQ(P.Read("Dialog1.h"), "// header\r\n");
  EXPECT_EQ(P.Read("Dialog1.cpp"), "// source\r\n");
  const std::string Dfm = P.Read("Dialog1.dfm");
  // rfind with position 0 can match only at the very start, so this tests a prefix. The binary
  // resource has become the text form of the form file.
  EXPECT_EQ(Dfm.rfind("object Dialog: TDialog\r\n", 0), 0u) << Dfm;
  EXPECT_NE(Dfm.find("  Caption = 'Dialog'\r\n"), std::string::npos) << Dfm;
  EXPECT_NE(Dfm.find("  Width = 200\r\n"), std::string::npos);
  EXPECT_NE(Dfm.find("  Position = poDefaultPosOnly\r\n"), std::string::npos);
  EXPECT_NE(P.Read("Project1.cpp").find("USEFORM(\"Dialog1.cpp\", Dialog);"), std::string::npos);
  EXPECT_EQ(Services.GetCurrentFile(), P.Path("Dialog1.cpp"));
  // The files are already written, yet cmMarkModified leaves the buffer marked as changed.
  EXPECT_TRUE(Model.FindBuffer("Dialog1.cpp")->Modified);
  const auto Codes = N.Codes();
  // Other notifications may come along with this one, so the code is searched for instead of
  // comparing the whole list.
  EXPECT_NE(std::find(Codes.begin(), Codes.end(), int(fnAddedToProject)), Codes.end());
  EXPECT_TRUE(Model.Make()) << "the new form file reads back";
  EXPECT_EQ(M->Release(), 0);
  // N is a local and ends before the fixture's Services, which must not keep a pointer to it.
  Services.RemoveNotifier(&N);
}

TEST_F(HostTest, CreationFlagsAndRefusals) {
  // No source and no cmNewUnit: nothing to write.
  EXPECT_FALSE(Services.CreateModule("Lone", nullptr, nullptr, 0));
  EXPECT_FALSE(fs::exists(P.Dir() / "Lone.cpp"));

  // Default content for the streams that are null.
  ASSERT_TRUE(Services.CreateModule("Made", nullptr, nullptr, cmNewUnit | cmNewForm));
  EXPECT_NE(P.Read("Made.cpp").find("#include \"Made.h\""), std::string::npos);
  // The header's guard is made from the unit name: Made gives MadeH.
  EXPECT_NE(P.Read("Made.h").find("#ifndef MadeH"), std::string::npos);
  // No form name and no stream: the IDE's own next free form name, as File > New Form gives.
  EXPECT_EQ(P.Read("Made.dfm").rfind("object Form2: TForm2", 0), 0u) << P.Read("Made.dfm");
  EXPECT_EQ(Services.GetUnitCount(), 3) << "not added without cmAddToProject";

  // An existing unit is only opened with cmExisting.
  EXPECT_FALSE(Services.CreateModule("Unit2", nullptr, nullptr, cmNewUnit));
  // The refusal must not have put this run of directives into the unit that is already there.
  EXPECT_EQ(P.Read("Unit2.cpp").find("#pragma hdrstop\r\n\r\n#include \"Unit2.h\"\r\n#pragma"),
            std::string::npos);
  // No streams are needed here: cmExisting opens the file that is on disk.
  TIModuleInterface *Existing = Services.CreateModuleEx("Unit2", "", "", "", nullptr, nullptr, cmExisting);
  ASSERT_NE(Existing, nullptr);
  EXPECT_TRUE(Services.IsFileOpen("Unit2.cpp"));
  EXPECT_EQ(Existing->Release(), 0);

  // cmUnNamed takes a fresh name whatever was asked for.
  TStreamArg Src("int X;\r\n");
  // The name asked for is dropped and the next free one used, Unit3, so the check below also makes
  // sure that no Ignored.cpp appears.
  TIModuleInterface *Fresh =
      Services.CreateModuleEx("Ignored", "", "", "", Src.Adapter, nullptr, cmUnNamed | cmAddToProject);
  ASSERT_NE(Fresh, nullptr);
  EXPECT_TRUE(fs::exists(P.Dir() / "Unit3.cpp"));
  EXPECT_FALSE(fs::exists(P.Dir() / "Ignored.cpp"));
  EXPECT_EQ(Fresh->Release(), 0);

  // Another file system than the disk is not offered.
  EXPECT_EQ(Services.CreateModuleEx("Elsewhere", "", "", "ZipFS", nullptr, nullptr, cmNewUnit), nullptr);
}

TEST_F(HostTest, AMalformedFormStreamIsRefusedAndNothingIsWritten) {
  // One good resource is the base of the cases below; the spoilt signature keeps its length, so
  // nothing else in those bytes moves.
  std::string Broken = FormResource("Broken");
  const std::string Cases[] = {
      Broken.substr(0, Broken.size() / 2), // cut short
      std::string("garbage that is no resource at all"),
      std::string(Broken).replace(Broken.find("TPF0"), 4, "XPF0"), // the signature spoilt
  };
  for (const std::string &Bytes : Cases) {
    // The source stream is good in each round; only the form is bad, and that alone must keep the
    // .cpp from staying on disk.
    TStreamArg Src("// s\r\n"), Form(Bytes);
    EXPECT_EQ(
        Services.CreateModuleEx("Broken", "Broken", "TForm", "", Src.Adapter, Form.Adapter, cmAddToProject),
        nullptr);
    EXPECT_TRUE(LastMessageHas("not a component resource")) << Model.MessageLines().back();
    EXPECT_FALSE(fs::exists(P.Dir() / "Broken.cpp"));
    EXPECT_FALSE(fs::exists(P.Dir() / "Broken.dfm"));
  }
  // Each round asked for cmAddToProject, so a unit added in spite of the refusal would raise this
  // count.
  EXPECT_EQ(Services.GetUnitCount(), 3);
  // A form without a name would give a form file that does not read back.
  TStreamArg Src("// s\r\n"), Nameless(FormResource(""));
  // The form name argument is empty as well, so neither the caller nor the stream offers a name.
  EXPECT_EQ(Services.CreateModuleEx("Nameless", "", "TForm", "", Src.Adapter, Nameless.Adapter, 0), nullptr);
  EXPECT_TRUE(LastMessageHas("no name or class"));
  EXPECT_FALSE(fs::exists(P.Dir() / "Nameless.cpp"));
}

TEST_F(HostTest, AFormWhoseNamesTheTextCannotCarryIsRefusedAndNothingIsWritten) {
  // Says is the part of the message that belongs to one case; the wording common to all of them is
  // checked in the loop. A form file is line-based text, so a line break inside a name or an
  // identifier value would turn into lines of its own, such as an "end" that closes the object
  // early.
  struct {
    const char *What, *Says;
    std::string Child, Property;
    vcl::TPropValue Value;
  } Cases[] = {
      {"a child name that ends the form", "component name 'Edit1'#13#10'end'", "Edit1\r\nend", "Tag",
       vcl::TComponentImage::IntValue(1)},
      {"a property name with a space", "property name 'Left Top'", "Edit1", "Left Top",
       vcl::TComponentImage::IntValue(1)},
      {"an identifier value that injects an object", "identifier value", "Edit1", "Color",
       vcl::TComponentImage::IdentValue("clRed\r\n  object Evil: TEvil\r\n  end")},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.What);
    vcl::TComponentImage Form = vcl::CreateSubClass("THostile");
    vcl::SetComponentName(Form, "Hostile");
    vcl::TComponentImage Child = vcl::CreateSubClass("TEdit");
    // Set directly in the field, so the text goes into the stream exactly as the case gives it.
    Child.Name = C.Child;
    Child.Properties = {{C.Property, C.Value}};
    // The form's own name and class are fine. The bad text sits in a child, so checking the top
    // component alone would let it through.
    Form.Children = {Child};
    TStreamArg Src("// s\r\n"), Stream(ResourceOf(Form));
    EXPECT_EQ(Services.CreateModuleEx("Hostile", "Hostile", "TForm", "", Src.Adapter, Stream.Adapter,
                                      cmAddToProject),
              nullptr);
    EXPECT_TRUE(LastMessageHas(C.Says)) << Model.MessageLines().back();
    EXPECT_TRUE(LastMessageHas("cannot be saved as a form file: the ")) << Model.MessageLines().back();
    EXPECT_TRUE(LastMessageHas("not an identifier")) << Model.MessageLines().back();
    EXPECT_FALSE(fs::exists(P.Dir() / "Hostile.cpp"));
    EXPECT_FALSE(fs::exists(P.Dir() / "Hostile.dfm"));
  }
  EXPECT_EQ(Services.GetUnitCount(), 3);
  // The project still builds, so the refused forms left nothing in it.
  EXPECT_TRUE(Model.Make());
}

TEST_F(HostTest, MainFormIsCreatedFirst) {
  TStreamArg Src("// s\r\n"), Form(FormResource("Front"));
  TIModuleInterface *M = Services.CreateModuleEx("FrontUnit", "Front", "TForm", "", Src.Adapter, Form.Adapter,
                                                 cmAddToProject | cmMainForm);
  ASSERT_NE(M, nullptr);
  const std::string Main = P.Read("Project1.cpp");
  // The VCL takes the first form made by CreateForm as the main form, so its place in the project
  // source is what cmMainForm has to change.
  const std::size_t Front = Main.find("CreateForm(__classid(TFront), &Front)");
  ASSERT_NE(Front, std::string::npos) << Main;
  EXPECT_LT(Front, Main.find("CreateForm(__classid(TForm1)"));
  EXPECT_EQ(M->Release(), 0);
}

TEST_F(HostTest, TheFormIsNamedAsAskedElseByItsStreamElseByTheIDE) {
  // Named is the outcome by precedence: the name asked for, then the stream's, then the IDE's next
  // free one.
  struct TCase {
    const char *Unit, *FormName;
    bool Stream;
    const char *Named;
  };
  // The stream's form is "Dialog"; the project's forms are Form1 and, once made, Form2.
  const TCase Cases[] = {
      {"Unit5", "Form5", true, "Form5"},
      {"Unit6", "", true, "Dialog"},
      {"Unit7", "Form7", false, "Form7"},
      {"Unit8", "", false, "Form2"},
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Unit);
    TStreamArg Form(FormResource("Dialog"));
    // Unit5 gets Form5 although its stream says Dialog. Unit8 gives neither name nor stream, and
    // since the earlier rounds took Form5, Dialog and Form7, Form2 is still free.
    TIModuleInterface *M =
        Services.CreateModuleEx(C.Unit, C.FormName, "TForm", "", nullptr, C.Stream ? Form.Adapter : nullptr,
                                cmNewUnit | cmNewForm | cmAddToProject);
    ASSERT_NE(M, nullptr) << Model.MessageLines().back();
    const std::string Dfm = P.Read(std::string(C.Unit) + ".dfm");
    const std::string Named = C.Named;
    // The class is renamed together with the form, so Form5 is of class TForm5 and not TDialog.
    EXPECT_EQ(Dfm.rfind("object " + Named + ": T" + Named + "\r\n", 0), 0u) << Dfm;
    // The stream's caption was "Dialog", the same as its name, so it changes to the new name too.
    EXPECT_NE(Dfm.find("  Caption = '" + Named + "'\r\n"), std::string::npos) << Dfm;
    EXPECT_NE(P.Read("Project1.cpp").find("USEFORM(\"" + std::string(C.Unit) + ".cpp\", " + Named + ");"),
              std::string::npos);
    EXPECT_EQ(M->Release(), 0);
  }
  EXPECT_TRUE(Model.Make()) << "every form file names the form the project says";
  // A caption of the stream's own that is not its name stays.
  vcl::TComponentImage Captioned;
  // Here the caption differs from the name: the form becomes Form9, but "Hello" must stay.
  Captioned.ClassName = "TDialog";
  Captioned.Name = "Dialog";
  Captioned.Properties = {{"Caption", vcl::TComponentImage::StringValue("Hello")}};
  TStreamArg Src("// s\r\n"), Form(ResourceOf(Captioned));
  // A source stream is enough to write the unit without cmNewUnit.
  TIModuleInterface *M = Services.CreateModuleEx("Unit9", "Form9", "TForm", "", Src.Adapter, Form.Adapter, 0);
  ASSERT_NE(M, nullptr);
  EXPECT_EQ(P.Read("Unit9.dfm").rfind("object Form9: TForm9\r\n", 0), 0u) << P.Read("Unit9.dfm");
  EXPECT_NE(P.Read("Unit9.dfm").find("  Caption = 'Hello'\r\n"), std::string::npos) << P.Read("Unit9.dfm");
  EXPECT_EQ(M->Release(), 0);
}

TEST_F(HostTest, AUnitOutsideTheProjectAnswersItsFormAndSavesAllItsFiles) {
  TStreamArg Form(FormResource("Loose"));
  TIModuleInterface *M =
      Services.CreateModuleEx("LooseUnit", "Loose", "TForm", "", nullptr, Form.Adapter, cmNewUnit);
  ASSERT_NE(M, nullptr) << Model.MessageLines().back();
  // The form interface is a reference of its own, released separately from the module's.
  TIFormInterface *F = M->GetFormInterface();
  ASSERT_NE(F, nullptr) << "a unit made without cmAddToProject still has its form file";
  EXPECT_EQ(F->GetFileName(), P.Path("LooseUnit.dfm"));
  EXPECT_EQ(F->Release(), 0);
  // Save(true) writes the source, the header and the form, open or not.
  auto Inode = [this](const char *Name) {
    // A changed inode number shows that the file was replaced by a new one, even where its content
    // is the same. A missing file gives 0, which the assertion below catches.
    struct stat St {};
    return ::stat(P.Path(Name).c_str(), &St) == 0 ? St.st_ino : ino_t(0);
  };
  std::vector<ino_t> Before;
  for (const char *Name : {"LooseUnit.cpp", "LooseUnit.h", "LooseUnit.dfm"}) {
    Before.push_back(Inode(Name));
    ASSERT_NE(Before.back(), ino_t(0)) << Name;
  }
  // Kept from before the save, because saving must not alter the form's text.
  const std::string Dfm = P.Read("LooseUnit.dfm");
  EXPECT_TRUE(M->Save(true));
  int I = 0;
  for (const char *Name : {"LooseUnit.cpp", "LooseUnit.h", "LooseUnit.dfm"})
    EXPECT_NE(Inode(Name), Before[std::size_t(I++)]) << Name << " was written anew";
  EXPECT_EQ(P.Read("LooseUnit.dfm"), Dfm);
  // The three are the source, the header and the form file.
  EXPECT_TRUE(LastMessageHas("3 file(s) written")) << Model.MessageLines().back();
  EXPECT_EQ(M->Release(), 0);
}

// A plain TEST, because the fixture would open a project in SetUp.
TEST(CreateWithoutProject, ARelativeUnitNameIsRefusedAndNothingLandsInTheCurrentFolder) {
  testing_support::TTempProject P;
  ::setenv("OMBREX_IDE_CONFIG", P.Path("config").c_str(), 1);
  // An empty folder becomes the current one, so a file written relative to it by mistake would be
  // easy to see.
  const fs::path Here = P.Dir() / "here";
  fs::create_directories(Here);
  // The current folder belongs to the whole process, so it is put back at the end for the tests
  // that follow.
  const fs::path Before = fs::current_path();
  fs::current_path(Here);
  {
    // The inner block ends the model and its services while the current folder is still the empty
    // one, so anything they wrote on closing would be noticed too.
    ide::TIdeModel Model;
    ide::THostServices Services{Model};
    TStreamArg Src("// s\r\n");
    EXPECT_EQ(Services.CreateModuleEx("Stray", "", "", "", Src.Adapter, nullptr, cmNewUnit), nullptr);
    EXPECT_FALSE(Services.CreateModule("Stray2", nullptr, nullptr, cmNewUnit | cmNewForm));
    EXPECT_NE(Model.MessageLines().back().find("no project is open"), std::string::npos)
        << Model.MessageLines().back();
    // A full path says where the unit goes.
    const std::string Full = (P.Dir() / "Placed").string();
    TIModuleInterface *M = Services.CreateModuleEx(Full, "", "", "", Src.Adapter, nullptr, 0);
    ASSERT_NE(M, nullptr) << Model.MessageLines().back();
    EXPECT_TRUE(fs::exists(Full + ".cpp"));
    EXPECT_EQ(M->Release(), 0);
  }
  fs::current_path(Before);
  // Covers the two refused units as well as the placed one, which belongs beside this folder and
  // not in it.
  EXPECT_TRUE(fs::is_empty(Here)) << "nothing written where nobody asked";
}
