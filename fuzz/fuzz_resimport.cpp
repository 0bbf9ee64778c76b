// The add-in's bitmap and icon imports over a real host model, with any file
// given to them: no crash, no read outside the file, and every interface they
// obtain (module, resource file, entries) released again, so the ledger is
// back at the count it had before each input. The first byte of an input
// picks the import and the kind of name; the rest is the file.
#include "ide_ledger.h"
#include "ide_model.h"
#include "ide_proxies.h"
#include "ide_resintf.h"
#include "ide_services.h"
#include "ombrex3_f_resourcefile.h"
#include "vcl_application.h"

#include <QApplication>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

namespace fs = std::filesystem;

// A user who says OK to every box and cancels every dialog.
class TSilentDriver : public vcl::TApplicationDriver {
public:
  int RunModal(vcl::TForm *) override { return 2; }
  int MessageBox(const std::string &, const std::string &, unsigned) override { return 1; }
  void ShowException(const std::string &, const std::string &) override {}
  void Beep(unsigned) override {}
  std::optional<std::string> OpenFile(const vcl::TOpenDialogRequest &) override { return std::nullopt; }
  bool IsKeyDown(int) override { return false; }
  unsigned short UserDefaultLangID() override { return 0x0409; }
};

struct THarness {
  THarness() {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int Argc = 1;
    static char Name[] = "fuzz_resimport";
    static char *Argv[] = {Name, nullptr};
    App = std::make_unique<QApplication>(Argc, Argv);
    Vcl = std::make_unique<vcl::TApplication>();
    Vcl->SetDriver(&Driver);
    // The example project, copied: the imports change its resources (in
    // memory only; nothing is saved).
    Dir = fs::temp_directory_path() / ("ombrex-fuzz-resimport-" + std::to_string(::getpid()));
    fs::create_directories(Dir);
    for (const auto &E : fs::directory_iterator(OMBREX_EXAMPLES_DIR))
      if (E.is_regular_file())
        fs::copy_file(E.path(), Dir / E.path().filename(), fs::copy_options::overwrite_existing);
    Input = (Dir / "input").string();
    if (!Model.OpenProject(Dir.string(), false))
      std::abort();
    // Every call goes through the proxies, counted by the ledger; the trace
    // of millions of calls is not what is tried here.
    Layer.Tracing = false;
    ota::ToolServices = &Proxy;
    // The host's own hold on the resources, to take away what each input
    // added; taken before the count is.
    Resources = ide::NewResourceFileInterface(*Model.Resources());
    First = Resources->GetEntryCount();
    Start = ide::TLedger::Instance().LiveCount();
  }
  ~THarness() {
    Resources->Release();
    std::error_code EC;
    fs::remove_all(Dir, EC);
  }

  // Deletes the entries after the project's own, newest first.
  void Prune() {
    for (int I = Resources->GetEntryCount() - 1; I >= First; --I) {
      ota::TIResourceEntry *E = Resources->GetEntry(I);
      Resources->DeleteHandle(E->GetEntryHandle());
      E->Release();
    }
  }

  void Check(const char *When) const {
    ide::TLedger &L = ide::TLedger::Instance();
    if (L.LiveCount() == Start && L.Faults().empty())
      return;
    std::fprintf(stderr, "%s: %zu interfaces alive, %zu at the start\n%s\n", When, L.LiveCount(), Start,
                 L.Report().c_str());
    std::abort();
  }

  std::unique_ptr<QApplication> App;
  std::unique_ptr<vcl::TApplication> Vcl;
  TSilentDriver Driver;
  ide::TIdeModel Model;
  ide::THostServices Services{Model};
  ide::TApiLayer Layer;
  ide::TServicesProxy Proxy{Services, Layer};
  fs::path Dir;
  std::string Input;
  ota::TIResourceFile *Resources = nullptr;
  int First = 0;
  std::size_t Start = 0;
};

THarness &Harness() {
  static THarness H;
  return H;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *Bytes, std::size_t Size) {
  if (Size == 0)
    return 0;
  THarness &H = Harness();
  {
    std::ofstream Out(H.Input, std::ios::binary | std::ios::trunc);
    Out.write(reinterpret_cast<const char *>(Bytes + 1), std::streamsize(Size - 1));
  }
  static const char Named[] = "FUZZ";
  const ota::ResourceId Name = Bytes[0] & 2 ? reinterpret_cast<ota::ResourceId>(Named) : ota::ResourceId(100);
  ota::TIResourceEntry *Entry = nullptr, *Group = nullptr;
  if (Bytes[0] & 1)
    Entry = CreateIconResource(H.Input, Name, 0x1030, 0x0409, 0, 0, 0, &Group);
  else
    Entry = CreateBitmapResource(H.Input, Name, 0x1030, 0x0409, 0, 0, 0);
  // What an import returns is the caller's to release.
  if (Entry)
    Entry->Release();
  if (Group)
    Group->Release();
  H.Check("after the import");
  H.Prune();
  H.Check("after taking its entries away");
  // The shells of released interfaces go now, so that each input ends with
  // what it allocated freed.
  ide::TLedger::Instance().EmptyGraveyard();
  return 0;
}
