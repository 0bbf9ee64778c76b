// The Resource Entry unit: the dialog over one entry of a project's resource
// file, and the text forms of resource types and names that both resource
// dialogs show and read back.
#pragma once

#include "ota_resource.h"
#include "ui_ombrex3_f_rentry.h"
#include "vcl_application.h"
#include "vcl_forms.h"
#include "vcl_memotext.h"
#include "vcl_win32.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

// A known type name ("RT_ICON"), a quoted string or a number; 0 when the text
// gives none. A quoted string lives in this parser's own buffer until its next
// quoted parse.
ota::ResourceId StrToResType(const std::string &Text);
// A quoted string or a number; 0 when the text gives none, after telling the
// user when the text was neither.
ota::ResourceId StrToResName(const std::string &Text);
std::string ResTypeToStr(ota::ResourceId Type);
std::string ResNameToStr(ota::ResourceId Name);

using HeaderValueKind = ota::TResHeaderValue;

class TResourceDataStream;

// The character dump of an entry's bytes: a byte from 0x20 to 0x7F as itself,
// any other as '.', and a line break (CR LF) whenever the characters written
// so far, breaks included, make a multiple of 48; so the first line holds 48
// bytes and every later one 46. Every line is computed from its offset, and
// the text is made only when it is read.
//
// The dump shows the bytes where they lie, the entry's own block, without a
// copy: its owner must call Keep before anything may change or free them.
class TDumpText final : public vcl::TMemoText {
public:
  // Shows Size bytes at Bytes, borrowed.
  TDumpText(const std::uint8_t *Bytes, std::size_t Size);
  // From now on shows a copy of its own of the bytes as they are now.
  void Keep();
  bool Kept() const { return FOwn != nullptr; }

  std::size_t LineCount() const override { return Breaks() + 1; }
  std::size_t LineLength(std::size_t Line) const override;
  void Chars(std::size_t Line, std::size_t From, std::size_t Count, char *Out) const override;
  std::size_t LongestLine() const override { return LineLength(0); }
  std::string Text() const override;
  void WholeText(const std::function<void(const char *Piece, std::size_t Size)> &Take) const override;
  QString Span(vcl::TTextPos From, vcl::TTextPos To) const override;
  QByteArray AnsiSpan(vcl::TTextPos From, vcl::TTextPos To) const override;
  bool IsAscii() const override { return true; }

private:
  std::size_t Breaks() const;
  std::size_t LineStart(std::size_t Line) const;
  // Characters and line feeds from From to To.
  std::size_t SpanSize(vcl::TTextPos From, vcl::TTextPos To) const;
  // The text from From to To with Break between lines, at Out; the end.
  template <typename Char, std::size_t BreakSize>
  Char *Write(vcl::TTextPos From, vcl::TTextPos To, const Char (&Break)[BreakSize], Char *Out) const;
  // The same in pieces of about 48 KiB, each handed to Take(piece, size).
  template <std::size_t BreakSize, typename TSink>
  void WritePieces(vcl::TTextPos From, vcl::TTextPos To, const char (&Break)[BreakSize], TSink &&Take) const;
  const std::uint8_t *Data() const { return FBytes; }
  const std::uint8_t *FBytes;
  std::unique_ptr<std::uint8_t[]> FOwn;
  std::size_t FSize;
};

class TResourceEntryForm : public vcl::TForm {
  Q_OBJECT
public:
  explicit TResourceEntryForm(QObject *AOwner);
  ~TResourceEntryForm() override;

  // Borrowed from the opener, which releases it after destroying this dialog.
  ota::TIResourceEntry *ResourceEntryIntf = nullptr;

  Ui::TResourceEntryForm ui;
  // The file dialog of SetData...; it keeps its last file name.
  vcl::TOpenDialogRequest SetDataDialog;

  void btnGetResourceTypeClick(QObject *Sender);
  void btnGetResourceNameClick(QObject *Sender);
  void btnChangeClick(QObject *Sender);
  void btnGetHeaderValueClick(QObject *Sender);
  void btnSetHeaderValueClick(QObject *Sender);
  void btnGetEntryHandleClick(QObject *Sender);
  void btnGetDataClick(QObject *Sender);
  void btnSetDataClick(QObject *Sender);

private:
  // The header value chosen in cbHeaderValue; beeps and answers false when
  // none is.
  bool ChosenHeaderValue(HeaderValueKind &Kind);
  // The entry's bytes as the pictures read them.
  struct TBlock {
    std::uint8_t *Data;
    std::size_t Size;
  };
  TBlock EntryBlock(TResourceDataStream &Stream, std::int32_t Size);
  void ShowBitmap(TBlock Block);
  void ShowIcon(bool Icon, TResourceDataStream &Stream, std::int32_t Size);
  void ShowDump(TResourceDataStream &Stream, std::size_t Size);
  // The dump on show stops borrowing the entry's bytes, before they change.
  void KeepDump();
  // The dump last given to DataMemo; DataMemo owns it.
  TDumpText *FDump = nullptr;
  // The picture takes over Icon, destroying the one it showed.
  void SetIcon(HICON Icon);
  HICON FIcon = nullptr;
};
