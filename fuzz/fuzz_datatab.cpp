// The Resource Entry dialog's Data tab over any bytes: the first byte picks
// the entry's type (RT_BITMAP, RT_ICON, RT_CURSOR, RT_ANICURSOR or RT_RCDATA),
// the rest is its data. GetData never crashes or reads outside the entry; a
// bitmap is shown or refused with the loader's error and the views left as
// they were; an icon or cursor shows a picture, empty when it does not
// convert, never larger than an icon image can be; anything else shows the
// character dump, line for line the rule written out a byte at a time.
#include "ombrex3_f_rentry.h"
#include "vcl_application.h"
#include "vcl_forms.h"
#include "vcl_sysutils.h"

#include <QApplication>
#include <QPixmap>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

class TFuzzEntry : public ota::TIResourceEntry {
public:
  int AddRef() override { return 2; }
  int Release() override { return 1; }
  ota::ResourceId GetResourceType() override { return Type; }
  ota::ResourceId GetResourceName() override { return 1; }
  bool Change(ota::ResourceId, ota::ResourceId) override { return false; }
  bool GetHeaderValue(ota::TResHeaderValue, std::int32_t &) override { return false; }
  bool SetHeaderValue(ota::TResHeaderValue, std::int32_t) override { return false; }
  // The data in a block of its own size, so that a read past its end is seen.
  void *GetData() override { return Data.get(); }
  std::int32_t GetDataSize() override { return std::int32_t(Size); }
  bool SetDataSize(std::int32_t) override { return false; }
  ota::TResHandle GetEntryHandle() override { return 1; }
  ota::ResourceId Type = 10;
  std::unique_ptr<std::uint8_t[]> Data;
  std::size_t Size = 0;
};

std::string Dump(const std::uint8_t *Bytes, std::size_t Size) {
  std::string Text;
  for (std::size_t I = 0; I < Size; ++I) {
    Text += Bytes[I] >= 0x20 && Bytes[I] <= 0x7F ? char(Bytes[I]) : '.';
    if (Text.size() % 48 == 0)
      Text += "\r\n";
  }
  return Text;
}

constexpr ota::ResourceId Types[] = {2, 3, 1, 21, 10};

QApplication *Gui = nullptr;
vcl::TApplication *Vcl = nullptr;
TResourceEntryForm *Form = nullptr;
TFuzzEntry *Entry = nullptr;

// At exit, before the leak check, so that only real leaks are reported.
void TearDown() {
  delete Form;
  delete Entry;
  delete Vcl;
  delete Gui;
}

void Fail(const char *What) {
  std::fprintf(stderr, "fuzz_datatab: %s\n", What);
  std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // The image readers' complaints about broken files are expected by the
  // thousand.
  qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
  Gui = new QApplication(*argc, *argv);
  Vcl = new vcl::TApplication;
  Entry = new TFuzzEntry;
  Form = new TResourceEntryForm(nullptr);
  Form->ResourceEntryIntf = Entry;
  std::atexit(TearDown);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *Bytes, std::size_t Size) {
  if (Size == 0)
    return 0;
  Entry->Type = Types[Bytes[0] % std::size(Types)];
  Entry->Size = Size - 1;
  Entry->Data.reset(new std::uint8_t[Entry->Size]);
  std::memcpy(Entry->Data.get(), Bytes + 1, Entry->Size);
  QLabel *Image = Form->ui.DataImage;
  vcl::TLargeMemo *Memo = Form->ui.DataMemo;
  Image->hide();
  Memo->hide();
  const bool Bitmap = Entry->Type == 2 && Entry->Size > 12;
  const bool Icon = Entry->Type == 3 || Entry->Type == 1 || Entry->Type == 21;
  try {
    Form->btnGetDataClick(nullptr);
  } catch (const vcl::Exception &) {
    if (!Bitmap)
      Fail("only a bitmap the loader rejects is reported");
    if (!Image->isHidden() || !Memo->isHidden())
      Fail("a rejected bitmap changed the views");
    return 0;
  }
  if (vcl::TextOf(Form->ui.tGetData).find(": " + vcl::IntToStr(std::int64_t(Entry->Size))) ==
      std::string::npos)
    Fail("the label does not give the size");
  if (Bitmap || Icon) {
    if (Image->isHidden() || !Memo->isHidden())
      Fail("a picture is not the one view shown");
    if (Bitmap && Image->pixmap().isNull())
      Fail("a bitmap the loader took shows nothing");
    static const std::uint8_t Png[] = {0x89, 'P', 'N', 'G'};
    const std::size_t At = Entry->Type == 3 ? 0 : 4;
    const bool IsPng = Entry->Size >= At + 4 && std::memcmp(Entry->Data.get() + At, Png, 4) == 0;
    const QPixmap Shown = Image->pixmap();
    if (Icon && !IsPng && !Shown.isNull() && (Shown.width() > 256 || Shown.height() > 256))
      Fail("an icon image larger than 256 x 256");
    return 0;
  }
  if (!Image->isHidden() || Memo->isHidden())
    Fail("the dump is not the one view shown");
  if (vcl::TextOf(Memo) != Dump(Entry->Data.get(), Entry->Size))
    Fail("the dump does not follow the rule");
  return 0;
}
