/*
 * Puts one editor buffer's interface behind buttons. Handlers either write the answer into a label
 * or pass a newly created reader or writer to InspectModally, which opens its own dialog. All of
 * them call through EditorIntf without a null check, so the opener must set it before the dialog
 * can be clicked.
 */
#include "ombrex3_f_edit.h"

#include "ombrex3_dialogs.h"
#include "ombrex3_f_eread.h"
#include "ombrex3_f_ewrite.h"
#include "vcl_sysutils.h"

using vcl::IntToStr;
using vcl::OnEvent;
using vcl::SetCaption;

TEditorForm::TEditorForm(QObject *AOwner) : vcl::TForm(AOwner) {
  ui.setupUi(this);
  InitDesign();
  OnEvent(ui.CreateReader, &QPushButton::clicked, this, &TEditorForm::CreateReaderClick);
  OnEvent(ui.CreateWriter, &QPushButton::clicked, this, &TEditorForm::CreateWriterClick);
  OnEvent(ui.FileName, &QPushButton::clicked, this, &TEditorForm::FileNameClick);
  OnEvent(ui.LinesInBuffer, &QPushButton::clicked, this, &TEditorForm::LinesInBufferClick);
  OnEvent(ui.MarkModified, &QPushButton::clicked, this, &TEditorForm::MarkModifiedClick);
  OnEvent(ui.GetViewCount, &QPushButton::clicked, this, &TEditorForm::GetViewCountClick);
  OnEvent(ui.GetView, &QPushButton::clicked, this, &TEditorForm::GetViewClick);
}

// The member pointer selects both the dialog type and the field that receives the reader. The
// reader is released only after that dialog is destroyed.
void TEditorForm::CreateReaderClick(QObject *) {
  InspectModally(this, EditorIntf->CreateReader(), &TEReaderForm::ReaderIntf, "Edit Reader not found");
}

void TEditorForm::CreateWriterClick(QObject *) {
  InspectModally(this, EditorIntf->CreateWriter(), &TEWriterForm::WriterIntf, "Edit Writer not found");
}

void TEditorForm::FileNameClick(QObject *) { SetCaption(ui.rFileName, EditorIntf->FileName()); }
// The label keeps the count from the last click and does not follow later edits.
void TEditorForm::LinesInBufferClick(QObject *) {
  SetCaption(ui.rLinesInBuffer, IntToStr(EditorIntf->LinesInBuffer()));
}
void TEditorForm::MarkModifiedClick(QObject *) {
  SetCaption(ui.rMarkModified, BoolText(EditorIntf->MarkModified()));
}
void TEditorForm::GetViewCountClick(QObject *) {
  SetCaption(ui.rGetViewCount, IntToStr(EditorIntf->GetViewCount()));
}

void TEditorForm::GetViewClick(QObject *) {
  vcl::Application->MessageBox("Not yet implemented", "Editor Interface", 0);
}
