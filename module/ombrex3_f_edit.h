// The Editor Interface dialog: the operations of one editor buffer's interface,
// and the reader and writer it creates.
#pragma once

#include "ota.h"
#include "ui_ombrex3_f_edit.h"
#include "vcl_forms.h"

class TEditorForm : public vcl::TForm {
  Q_OBJECT
public:
  explicit TEditorForm(QObject *AOwner);

  // Borrowed from the Module Interface dialog, which releases it after
  // destroying this dialog.
  ota::TIEditorInterface *EditorIntf = nullptr;

  Ui::TEditorForm ui;

  void CreateReaderClick(QObject *Sender);
  void CreateWriterClick(QObject *Sender);
  void FileNameClick(QObject *Sender);
  void LinesInBufferClick(QObject *Sender);
  void MarkModifiedClick(QObject *Sender);
  void GetViewCountClick(QObject *Sender);
  void GetViewClick(QObject *Sender);
};
