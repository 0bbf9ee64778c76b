// Editor buffers and the readers and writers over them.
#pragma once

#include "ota_interface.h"

#include <string>

namespace ota {

/// Reads a buffer's text as it is at each call (what the user typed included).
/// Answered by TIEditorInterface::CreateReader: a new reference owned by the
/// caller. Keep it as long as wanted; once the buffer's file is closed it
/// reads nothing.
class TIEditReader : public TInterface {
public:
  /// Copies up to Count bytes of the text from byte Position into Buffer, with
  /// no terminating zero; answers the count copied. 0 at or past the end, for
  /// a negative Position, a Count of 0 or less, a null Buffer, or a closed file.
  virtual int GetText(int Position, char *Buffer, int Count) = 0;
};

/// Rewrites a buffer front to back: positions are byte offsets in the text as
/// it was when the writer was made. CopyTo keeps the original up to a position,
/// DeleteTo skips it, Insert adds text where the writer stands.
///
/// Answered by TIEditorInterface::CreateWriter: a new reference owned by the
/// caller. **The changes are applied when the last reference is released**,
/// the rest of the original text following, as one change the user can undo.
/// They are not applied (the message pane says so) when the buffer changed in
/// the meantime (typing, a reload, another change) or its file was closed:
/// release a writer soon after its last call.
class TIEditWriter : public TInterface {
public:
  /// Keeps the original text from where the writer stands up to Pos. False,
  /// changing nothing, when Pos lies behind the writer or past the text's end.
  virtual bool CopyTo(int Pos) = 0;
  /// Skips the original text up to Pos; false as for CopyTo.
  virtual bool DeleteTo(int Pos) = 0;
  /// Adds a zero-terminated text where the writer stands; the writer's
  /// position in the original does not move. False for a null Text.
  virtual bool Insert(const char *Text) = 0;
  /// Where the writer stands in the original text.
  virtual int Position() = 0;
};

/// An editor buffer: a file's text open in the IDE. Answered by
/// TIModuleInterface::GetEditorInterface: a new reference owned by the caller,
/// which may be kept; once the file is closed every operation answers its
/// failure value.
class TIEditorInterface : public TInterface {
public:
  /// A reader over the buffer: a new reference owned by the caller, or null
  /// when the file was closed.
  virtual TIEditReader *CreateReader() = 0;
  /// A writer over the buffer: a new reference owned by the caller, or null
  /// when the file was closed or another writer over it is still referenced
  /// (one writer at a time: release the first).
  virtual TIEditWriter *CreateWriter() = 0;
  /// The buffer's file, full path; empty once it was closed.
  virtual std::string FileName() = 0;
  /// The number of lines (a last line without a line break counts); 0 for an
  /// empty or closed buffer.
  virtual int LinesInBuffer() = 0;
  /// Marks the buffer modified, as if the user had typed; the module's
  /// notifiers hear ncEditorModified. False once the file was closed.
  virtual bool MarkModified() = 0;
  /// 1 when the buffer is shown in an editor tab, else 0.
  virtual int GetViewCount() = 0;
};

/// A unit's form. Answered by TIModuleInterface::GetFormInterface: a new
/// reference owned by the caller.
class TIFormInterface : public TInterface {
public:
  /// The form file (.dfm), full path.
  virtual std::string GetFileName() = 0;
};

} // namespace ota
