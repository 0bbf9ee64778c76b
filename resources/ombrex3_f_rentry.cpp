#include "ombrex3_f_rentry.h"

#include "ombrex3_f_resourcefile.h"
#include "vcl_application.h"
#include "vcl_bitmap.h"
#include "vcl_bytes.h"
#include "vcl_image.h"
#include "vcl_sysutils.h"
#include "vcl_win32.h"

#include <QByteArray>
#include <QImage>
#include <QPixmap>

#include <algorithm>
#include <cassert>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace {

struct TTypeName {
  const char *Name;
  ota::ResourceId Value;
};

constexpr TTypeName TypeNames[] = {
    {"RT_CURSOR", 1},      {"RT_BITMAP", 2},   {"RT_ICON", 3},          {"RT_MENU", 4},
    {"RT_DIALOG", 5},      {"RT_STRING", 6},   {"RT_FONTDIR", 7},       {"RT_FONT", 8},
    {"RT_ACCELERATOR", 9}, {"RT_RCDATA", 10},  {"RT_MESSAGETABLE", 11}, {"RT_GROUP_CURSOR", 12},
    {"RT_GROUP_ICON", 14}, {"RT_VERSION", 16},
};

// One block per parser, so that a quoted type and a quoted name parsed for the
// same call do not overwrite each other.
std::unique_ptr<char[]> ResTypeBuffer;
std::unique_ptr<char[]> ResNameBuffer;

bool IsQuoted(const std::string &Text) { return !Text.empty() && Text.front() == '"' && Text.back() == '"'; }

ota::ResourceId StoreQuoted(std::unique_ptr<char[]> &Buffer, const std::string &Text) {
  const std::string Inner = Text.size() > 2 ? Text.substr(1, Text.size() - 2) : std::string();
  Buffer.reset();
  Buffer = std::make_unique<char[]>(Inner.size() + 1);
  std::memcpy(Buffer.get(), Inner.c_str(), Inner.size() + 1);
  return reinterpret_cast<ota::ResourceId>(Buffer.get());
}

// Raises EConvertError for a text that is not a number.
ota::ResourceId LowWord(const std::string &Text) { return static_cast<std::uint16_t>(vcl::StrToInt(Text)); }

std::string IdToStr(ota::ResourceId Id) {
  if (Id <= 0xFFFF)
    return vcl::IntToStr(static_cast<long long>(Id));
  // The identifier may come from anywhere: copy only what can be read.
  char Copy[260];
  const char *Name = reinterpret_cast<const char *>(Id);
  std::size_t Length = 0;
  while (Length < sizeof Copy - 1 && !IsBadReadPtr(Name + Length, 1) && Name[Length] != '\0') {
    Copy[Length] = Name[Length];
    ++Length;
  }
  Copy[Length] = '\0';
  return std::string("\"") + Copy + "\"";
}

} // namespace

ota::ResourceId StrToResType(const std::string &Text) {
  for (const TTypeName &Type : TypeNames)
    if (Text == Type.Name)
      return Type.Value;
  if (IsQuoted(Text))
    return StoreQuoted(ResTypeBuffer, Text);
  try {
    return LowWord(Text);
  } catch (const vcl::EConvertError &) {
    return 0;
  }
}

ota::ResourceId StrToResName(const std::string &Text) {
  if (IsQuoted(Text))
    return StoreQuoted(ResNameBuffer, Text);
  try {
    return LowWord(Text);
  } catch (const vcl::EConvertError &) {
    if (vcl::Application)
      vcl::Application->MessageBox("Bad name. If you want a string name, enclose it in quotes.",
                                   "Bad resource name", 0);
    return 0;
  }
}

std::string ResTypeToStr(ota::ResourceId Type) {
  for (const TTypeName &Known : TypeNames)
    if (Type == Known.Value)
      return Known.Name;
  return IdToStr(Type);
}

std::string ResNameToStr(ota::ResourceId Name) { return IdToStr(Name); }

namespace {

constexpr ota::ResourceId RtCursor = 1, RtBitmap = 2, RtIcon = 3, RtAniCursor = 21;

constexpr std::size_t BitmapFileHeaderSize = 14;

// The bitmap file header in front of an RT_BITMAP entry's data (a DIB).
// Computed in 64 bits: the header's fields may hold anything, and a sum that
// does not fit 32 bits is clamped rather than wrapped into a plausible offset.
void BitmapFileHeader(const std::uint8_t *Data, std::size_t Size, std::uint8_t (&Out)[BitmapFileHeaderSize]) {
  // A field the data is too short to hold reads as 0.
  const vcl::TByteReader In({Data, Size});
  const auto U16In = [&In](std::size_t At) { return In.TryU16At(At).value_or(0); };
  const auto U32In = [&In](std::size_t At) { return In.TryU32At(At).value_or(0); };
  const std::uint32_t HeaderSize = U32In(0);
  std::uint64_t OffBits, FileSize = BitmapFileHeaderSize + std::uint64_t(Size);
  const auto Palette = [](std::uint64_t Bits) { return Bits < 32 ? std::uint64_t(1) << Bits : 0; };
  if (HeaderSize == 12) {
    // The core header: 16-bit width and height, planes and bit count at 8 and
    // 10, and a colour table of three-byte entries.
    const std::uint64_t Bits = std::uint64_t(U16In(8)) * U16In(10);
    OffBits = BitmapFileHeaderSize + 12 + 3 * (Bits <= 8 ? Palette(Bits) : 0);
  } else {
    const std::uint16_t Planes = U16In(12), BitCount = U16In(14);
    const std::uint32_t ImageSize = U32In(20), ColoursUsed = U32In(32);
    const std::uint64_t Colours =
        ColoursUsed != 0 || BitCount >= 16 ? ColoursUsed : Palette(std::uint64_t(Planes) * BitCount);
    OffBits = BitmapFileHeaderSize + std::uint64_t(HeaderSize) + 4 * Colours;
    if (ImageSize != 0)
      FileSize = OffBits + ImageSize;
  }
  vcl::TByteWriter Header(Out);
  Header.U16(0x4D42);
  Header.U32(std::uint32_t(std::min<std::uint64_t>(FileSize, 0xFFFFFFFF)));
  Header.U16(0);
  Header.U16(0);
  Header.U32(std::uint32_t(std::min<std::uint64_t>(OffBits, 0xFFFFFFFF)));
  assert(Header.Left() == 0);
}

// Sixteen bytes at a time: the dump is made of hundreds of megabytes when it
// is read whole, and a byte at a time would take longer than tr.
using TBlock = std::uint8_t __attribute__((vector_size(16)));
using TWideBlock = std::uint16_t __attribute__((vector_size(32)));

TBlock Shown(TBlock Bytes) {
  const TBlock Printable = (TBlock)(Bytes - 0x20 < 0x60);
  const TBlock Dots = TBlock{} + std::uint8_t('.');
  return (Bytes & Printable) | (Dots & ~Printable);
}

char Shown(std::uint8_t Byte) { return Byte >= 0x20 && Byte <= 0x7F ? char(Byte) : '.'; }

void Store(char *Out, TBlock Block) { std::memcpy(Out, &Block, sizeof Block); }
void Store(char16_t *Out, TBlock Block) {
  const TWideBlock Wide = __builtin_convertvector(Block, TWideBlock);
  std::memcpy(Out, &Wide, sizeof Wide);
}

template <typename Char> void ShowBlock(const std::uint8_t *In, Char *Out) {
  TBlock Block;
  std::memcpy(&Block, In, sizeof Block);
  Store(Out, Shown(Block));
}

template <typename Char> void ShowRun(const std::uint8_t *In, std::size_t Count, Char *Out) {
  constexpr std::size_t Step = sizeof(TBlock);
  std::size_t Done = 0;
  for (; Done + Step <= Count; Done += Step)
    ShowBlock(In + Done, Out + Done);
  if (Done == Count)
    return;
  if (Count >= Step) {
    // The tail again as one block ending at the run's end.
    ShowBlock(In + Count - Step, Out + Count - Step);
    return;
  }
  for (; Done < Count; ++Done)
    Out[Done] = Char(Shown(In[Done]));
}

constexpr std::size_t DumpBreakEvery = 48;
constexpr char DumpBreak[] = {'\r', '\n'};
constexpr std::size_t DumpBreakSize = sizeof DumpBreak;
constexpr std::size_t FirstLineBytes = DumpBreakEvery;
constexpr std::size_t LaterLineBytes = DumpBreakEvery - DumpBreakSize;

} // namespace

TDumpText::TDumpText(const std::uint8_t *Bytes, std::size_t Size) : FBytes(Bytes), FSize(Size) {}

void TDumpText::Keep() {
  if (FOwn || FSize == 0)
    return;
  FOwn = std::make_unique_for_overwrite<std::uint8_t[]>(FSize);
  std::memcpy(FOwn.get(), FBytes, FSize);
  FBytes = FOwn.get();
}

std::size_t TDumpText::Breaks() const {
  return FSize < FirstLineBytes ? 0 : (FSize - FirstLineBytes) / LaterLineBytes + 1;
}

std::size_t TDumpText::LineStart(std::size_t Line) const {
  return Line == 0 ? 0 : FirstLineBytes + (Line - 1) * LaterLineBytes;
}

std::size_t TDumpText::LineLength(std::size_t Line) const {
  return std::min(Line == 0 ? FirstLineBytes : LaterLineBytes, FSize - LineStart(Line));
}

void TDumpText::Chars(std::size_t Line, std::size_t From, std::size_t Count, char *Out) const {
  ShowRun(Data() + LineStart(Line) + From, Count, Out);
}

template <typename Char, std::size_t BreakSize>
Char *TDumpText::Write(vcl::TTextPos From, vcl::TTextPos To, const Char (&Break)[BreakSize],
                       Char *Out) const {
  const std::uint8_t *In = Data() + LineStart(From.Line) + From.Column;
  if (From.Line == To.Line) {
    ShowRun(In, To.Column - From.Column, Out);
    return Out + (To.Column - From.Column);
  }
  const std::size_t First = LineLength(From.Line) - From.Column;
  ShowRun(In, First, Out);
  In += First;
  Out = std::copy(Break, Break + BreakSize, Out + First);
  // Every line between is a later line, whole: three blocks and a break.
  static_assert(LaterLineBytes > 32 && LaterLineBytes <= 48);
  for (std::size_t Line = From.Line + 1; Line < To.Line; ++Line) {
    ShowBlock(In, Out);
    ShowBlock(In + 16, Out + 16);
    ShowBlock(In + LaterLineBytes - 16, Out + LaterLineBytes - 16);
    In += LaterLineBytes;
    Out = std::copy(Break, Break + BreakSize, Out + LaterLineBytes);
  }
  ShowRun(In, To.Column, Out);
  return Out + To.Column;
}

template <std::size_t BreakSize, typename TSink>
void TDumpText::WritePieces(vcl::TTextPos From, vcl::TTextPos To, const char (&Break)[BreakSize],
                            TSink &&Take) const {
  // A piece at a time in a block that stays in the cache, each handed on
  // whole: writing the text in place, into memory never touched before, is
  // slower than writing it twice this way.
  constexpr std::size_t LinesAPiece = 1024;
  char Piece[(LinesAPiece + 1) * DumpBreakEvery];
  for (std::size_t Line = From.Line;; Line += LinesAPiece) {
    const bool Last = Line + LinesAPiece > To.Line;
    const vcl::TTextPos Stop = Last ? To : vcl::TTextPos{Line + LinesAPiece, 0};
    Take(Piece,
         std::size_t(Write(Line == From.Line ? From : vcl::TTextPos{Line, 0}, Stop, Break, Piece) - Piece));
    if (Last)
      return;
  }
}

std::string TDumpText::Text() const {
  std::string Text;
  Text.reserve(FSize + Breaks() * DumpBreakSize);
  WritePieces({}, End(), DumpBreak,
              [&Text](const char *Piece, std::size_t Size) { Text.append(Piece, Size); });
  return Text;
}

void TDumpText::WholeText(const std::function<void(const char *Piece, std::size_t Size)> &Take) const {
  WritePieces({}, End(), DumpBreak, Take);
}

std::size_t TDumpText::SpanSize(vcl::TTextPos From, vcl::TTextPos To) const {
  return LineStart(To.Line) + To.Column - LineStart(From.Line) - From.Column + (To.Line - From.Line);
}

QString TDumpText::Span(vcl::TTextPos From, vcl::TTextPos To) const {
  QString Text(qsizetype(SpanSize(From, To)), Qt::Uninitialized);
  const char16_t Feed[] = {u'\n'};
  Write(From, To, Feed, reinterpret_cast<char16_t *>(Text.data()));
  return Text;
}

QByteArray TDumpText::AnsiSpan(vcl::TTextPos From, vcl::TTextPos To) const {
  QByteArray Text(qsizetype(SpanSize(From, To)), Qt::Uninitialized);
  const char Feed[] = {'\n'};
  char *Out = Text.data();
  WritePieces(From, To, Feed, [&Out](const char *Piece, std::size_t Size) {
    std::memcpy(Out, Piece, Size);
    Out += Size;
  });
  return Text;
}

TResourceEntryForm::TResourceEntryForm(QObject *AOwner) : vcl::TForm(AOwner) {
  ui.setupUi(this);
  InitDesign();
  // The design asks for Courier New; where it is missing any fixed-pitch
  // face will do.
  QFont Fixed = ui.DataMemo->font();
  Fixed.setStyleHint(QFont::TypeWriter);
  Fixed.setFixedPitch(true);
  ui.DataMemo->setFont(Fixed);
  SetDataDialog.Filter = "Raw data (*.*)|*.*";
  using vcl::OnEvent;
  OnEvent(ui.btnGetResourceType, &QPushButton::clicked, this, &TResourceEntryForm::btnGetResourceTypeClick);
  OnEvent(ui.btnGetResourceName, &QPushButton::clicked, this, &TResourceEntryForm::btnGetResourceNameClick);
  OnEvent(ui.btnChange, &QPushButton::clicked, this, &TResourceEntryForm::btnChangeClick);
  OnEvent(ui.btnGetHeaderValue, &QPushButton::clicked, this, &TResourceEntryForm::btnGetHeaderValueClick);
  OnEvent(ui.btnSetHeaderValue, &QPushButton::clicked, this, &TResourceEntryForm::btnSetHeaderValueClick);
  OnEvent(ui.btnGetEntryHandle, &QPushButton::clicked, this, &TResourceEntryForm::btnGetEntryHandleClick);
  OnEvent(ui.btnGetData, &QPushButton::clicked, this, &TResourceEntryForm::btnGetDataClick);
  vcl::StretchByRepeatingPixels(ui.DataImage);
  OnEvent(ui.btnSetData, &QPushButton::clicked, this, &TResourceEntryForm::btnSetDataClick);
}

TResourceEntryForm::~TResourceEntryForm() { SetIcon(nullptr); }

void TResourceEntryForm::btnGetResourceTypeClick(QObject *) {
  vcl::SetCaption(ui.tGetResourceType, ResTypeToStr(ResourceEntryIntf->GetResourceType()));
}

void TResourceEntryForm::btnGetResourceNameClick(QObject *) {
  vcl::SetCaption(ui.tGetResourceName, ResNameToStr(ResourceEntryIntf->GetResourceName()));
}

void TResourceEntryForm::btnChangeClick(QObject *) {
  const ota::ResourceId Name = StrToResName(vcl::TextOf(ui.eChange));
  const ota::ResourceId Type = StrToResType(vcl::TextOf(ui.cbChange));
  if (!Name || !Type) {
    MessageBeep(MB_OK);
    return;
  }
  ResourceEntryIntf->Change(Type, Name);
  // What the views show may no longer be the entry's.
  ui.DataMemo->hide();
  ui.DataImage->hide();
}

bool TResourceEntryForm::ChosenHeaderValue(HeaderValueKind &Kind) {
  const int Index = ui.cbHeaderValue->currentIndex();
  if (Index < ota::hvFlags || Index > ota::hvCharacteristics) {
    MessageBeep(MB_OK);
    return false;
  }
  Kind = HeaderValueKind(Index);
  return true;
}

void TResourceEntryForm::btnGetHeaderValueClick(QObject *) {
  HeaderValueKind Kind;
  if (!ChosenHeaderValue(Kind))
    return;
  std::int32_t Value = 0;
  if (!ResourceEntryIntf->GetHeaderValue(Kind, Value))
    vcl::Application->MessageBox("Error getting header value", "Error", 0);
  else
    vcl::SetCaption(ui.tGetHeaderValue, "0x" + vcl::IntToHex(Value, 8));
}

void TResourceEntryForm::btnSetHeaderValueClick(QObject *) {
  HeaderValueKind Kind;
  if (!ChosenHeaderValue(Kind))
    return;
  int Value;
  try {
    Value = vcl::StrToInt(vcl::TextOf(ui.eSetHeaderValue));
  } catch (const vcl::EConvertError &) {
    MessageBeep(MB_OK);
    return;
  }
  if (!ResourceEntryIntf->SetHeaderValue(Kind, Value))
    vcl::Application->MessageBox("Error setting header value", "Error", 0);
}

void TResourceEntryForm::btnGetEntryHandleClick(QObject *) {
  vcl::SetCaption(ui.tGetEntryHandle, "0x" + vcl::IntToHex(ResourceEntryIntf->GetEntryHandle(), 8));
}

void TResourceEntryForm::btnGetDataClick(QObject *) {
  TResourceDataStream Stream(ResourceEntryIntf);
  const std::int32_t Size = ResourceEntryIntf->GetDataSize();
  const ota::ResourceId Type = ResourceEntryIntf->GetResourceType();
  vcl::SetCaption(ui.tGetData, ResTypeToStr(Type) + ": " + vcl::IntToStr(Size));
  if (Type == RtBitmap && Size > 12)
    ShowBitmap(EntryBlock(Stream, Size));
  else if (Type == RtIcon || Type == RtCursor || Type == RtAniCursor)
    ShowIcon(Type == RtIcon, Stream, Size);
  else
    ShowDump(Stream, std::size_t(std::max(0, Size)));
}

TResourceEntryForm::TBlock TResourceEntryForm::EntryBlock(TResourceDataStream &Stream, std::int32_t Size) {
  // The pictures read the entry's block through an address of their own, asked after the size and
  // the type, as a user of the trace expects; it is the stream's block unless the entry changed
  // it, and then the entry's size bounds it.
  auto *Data = static_cast<std::uint8_t *>(ResourceEntryIntf->GetData());
  if (!Data)
    return {nullptr, 0};
  const std::int32_t Bound = Data == Stream.Memory() ? std::min(Size, Stream.GetSize()) : Size;
  return {Data, std::size_t(std::max(0, Bound))};
}

void TResourceEntryForm::ShowBitmap(TBlock Block) {
  std::uint8_t Header[BitmapFileHeaderSize];
  BitmapFileHeader(Block.Data, Block.Size, Header);
  vcl::TMemoryStream File;
  File.WriteBuffer(Header, int(sizeof Header));
  if (Block.Size > 0)
    File.WriteBuffer(Block.Data, int(Block.Size));
  File.SetPosition(0);
  std::string Reason;
  const QImage Picture = vcl::LoadBitmapFile(static_cast<const std::uint8_t *>(File.Memory()),
                                             std::size_t(File.GetSize()), Reason);
  if (Picture.isNull())
    throw vcl::Exception("The entry's data is not a bitmap that can be shown");
  SetIcon(nullptr);
  ui.DataImage->setScaledContents(true);
  ui.DataImage->setPixmap(QPixmap::fromImage(Picture));
  ui.DataImage->show();
  ui.DataMemo->hide();
}

void TResourceEntryForm::ShowIcon(bool Icon, TResourceDataStream &Stream, std::int32_t Size) {
  ui.DataImage->setScaledContents(false);
  const TBlock Block = EntryBlock(Stream, Size);
  SetIcon(Block.Data ? CreateIconFromResource(Block.Data, DWORD(Block.Size), Icon, 0x00030000) : nullptr);
  ui.DataImage->show();
  ui.DataMemo->hide();
}

void TResourceEntryForm::ShowDump(TResourceDataStream &Stream, std::size_t Size) {
  // The whole entry, read where it lies: a copy of hundreds of megabytes
  // would cost more than everything else the click does. A block smaller
  // than the size the entry gives fails as reading it would.
  if (Size > std::size_t(std::max(0, Stream.GetSize())))
    throw vcl::EReadError("Stream read error");
  auto Dump = std::make_unique<TDumpText>(static_cast<const std::uint8_t *>(Stream.Memory()), Size);
  TDumpText *Shown = Dump.get();
  ui.DataMemo->SetText(std::move(Dump));
  FDump = Shown;
  ui.DataImage->hide();
  ui.DataMemo->show();
}

void TResourceEntryForm::KeepDump() {
  // The entry outlives the dialog, and only this dialog changes its bytes
  // while it is open; the dump then keeps what it shows, as it was.
  if (FDump && &ui.DataMemo->Lines() == FDump)
    FDump->Keep();
}

void TResourceEntryForm::SetIcon(HICON Icon) {
  if (FIcon)
    DestroyIcon(FIcon);
  FIcon = Icon;
  if (const QImage *Picture = vcl::IconImage(Icon))
    ui.DataImage->setPixmap(QPixmap::fromImage(*Picture));
  else
    ui.DataImage->clear();
}

void TResourceEntryForm::btnSetDataClick(QObject *) {
  const std::optional<std::string> Chosen = vcl::Application->OpenFile(SetDataDialog);
  if (!Chosen)
    return;
  SetDataDialog.FileName = *Chosen;
  vcl::TFileStream File(*Chosen, vcl::fmOpenRead);
  const int Size = File.GetSize();
  KeepDump();
  ResourceEntryIntf->SetDataSize(Size);
  TResourceDataStream Data(ResourceEntryIntf);
  // A resize the entry refused leaves a block of another size; writing what
  // fits would leave it half old, half new.
  if (Data.GetSize() != Size)
    throw vcl::EWriteError("The entry could not be resized to the file's " + vcl::IntToStr(Size) + " bytes");
  Data.CopyFrom(&File, 0);
}
