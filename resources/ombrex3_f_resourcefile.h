// The Resource File unit: the dialog over a project's resource file, the
// imports of bitmap and icon files into the project's resources, and the
// stream over a resource entry's data that they and the Data tab copy through.
#pragma once

#include "ota_resource.h"
#include "ui_ombrex3_f_resourcefile.h"
#include "vcl_application.h"
#include "vcl_forms.h"
#include "vcl_streams.h"

#include <cstdint>
#include <string>

// Reads and writes the entry's own block in place and never grows it. It holds
// no reference: the entry must stay referenced for the stream's life. The block
// and its size are taken once, when the stream is made.
class TResourceDataStream : public vcl::TCustomMemoryStream {
public:
  explicit TResourceDataStream(ota::TIResourceEntry *Entry);
  // Writes what fits before the end of the block; the count written.
  int Write(const void *Buffer, int Count) override;
};

// Both imports put their entries into the current project's resource file,
// found through ToolServices, and answer the new entry with one reference
// owned by the caller, or null: for a missing file, a project without a module
// or resource file, an entry the IDE would not create, or a file that does not
// fit its own headers (reported in a message box first).

// The bitmap file without its 14-byte file header, as one RT_BITMAP entry.
ota::TIResourceEntry *CreateBitmapResource(const std::string &FileName, ota::ResourceId Name,
                                           std::uint16_t Flags, std::uint16_t LanguageId,
                                           std::int32_t DataVersion, std::int32_t Version,
                                           std::int32_t Characteristics);
// Each image of the icon file as an RT_ICON entry, numbered on from the
// highest numeric RT_ICON name the project has, then the RT_GROUP_ICON entry
// Name that lists them. Answers the first image's entry; the group's goes to
// GroupEntry when given (one reference, the caller's), else it is released.
ota::TIResourceEntry *CreateIconResource(const std::string &FileName, ota::ResourceId Name,
                                         std::uint16_t Flags, std::uint16_t LanguageId,
                                         std::int32_t DataVersion, std::int32_t Version,
                                         std::int32_t Characteristics,
                                         ota::TIResourceEntry **GroupEntry = nullptr);

class TResourceFileForm : public vcl::TForm {
  Q_OBJECT
public:
  explicit TResourceFileForm(QObject *AOwner);

  // Borrowed from the opener, which releases it after destroying this dialog.
  ota::TIResourceFile *ResourceFileIntf = nullptr;

  Ui::TResourceFileForm ui;
  // The file dialog of the imports; it keeps its file name, default
  // extension and filter from one use to the next.
  vcl::TOpenDialogRequest CreateDialog1;

  void FormCreate(QObject *Sender);
  void btnFileNameClick(QObject *Sender);
  void btnGetEntryCountClick(QObject *Sender);
  void btnGetEntryClick(QObject *Sender);
  void btnGetEntryFromHandleClick(QObject *Sender);
  void btnDeleteHandleClick(QObject *Sender);
  void btnFindEntryClick(QObject *Sender);
  void btnCreateClick(QObject *Sender);
  void btnCreateBitmapClick(QObject *Sender);
  void btnCreateIconClick(QObject *Sender);

  // A new entry of the Creation tab's type, name and header values in
  // ResourceFileIntf, with one reference owned by the caller; null when a
  // field does not convert or the IDE creates none.
  ota::TIResourceEntry *CreateEntryFromFields();

private:
  struct THeaderFields {
    std::uint16_t Flags, LanguageId;
    std::int32_t DataVersion, Version, Characteristics;
  };
  struct TImport;
  // The five header fields; false when one is not an integer.
  bool ReadHeaderFields(THeaderFields &Fields);
  void Import(const TImport &How);
  // Shows Entry (one reference, released here) in a Resource Entry dialog,
  // or Failure when it is null.
  void InspectEntry(ota::TIResourceEntry *Entry, const char *Failure);
};
