#include "ombrex3_f_ewrite.h"

#include "ombrex3_dialogs.h"
#include "vcl_sysutils.h"

using vcl::IntToStr;
using vcl::OnEvent;
using vcl::SetCaption;
using vcl::StrToInt;
using vcl::TextOf;

TEWriterForm::TEWriterForm(QObject *AOwner) : vcl::TForm(AOwner) {
  ui.setupUi(this);
  InitDesign();
  OnEvent(ui.CopyTo, &QPushButton::clicked, this, &TEWriterForm::CopyToClick);
  OnEvent(ui.DeleteTo, &QPushButton::clicked, this, &TEWriterForm::DeleteToClick);
  OnEvent(ui.Position, &QPushButton::clicked, this, &TEWriterForm::PositionClick);
  OnEvent(ui.Insert, &QPushButton::clicked, this, &TEWriterForm::InsertClick);
}

// The writer's own rules decide what a position means; values pass unchecked.
void TEWriterForm::CopyToClick(QObject *) {
  const int Pos = StrToInt(TextOf(ui.tCopyTo));
  SetCaption(ui.rCopyTo, BoolText(WriterIntf->CopyTo(Pos)));
}
void TEWriterForm::DeleteToClick(QObject *) {
  const int Pos = StrToInt(TextOf(ui.tDeleteTo));
  SetCaption(ui.rDeleteTo, BoolText(WriterIntf->DeleteTo(Pos)));
}
void TEWriterForm::PositionClick(QObject *) { SetCaption(ui.rPosition, IntToStr(WriterIntf->Position())); }

void TEWriterForm::InsertClick(QObject *) {
  // c_str() of an empty text is still a valid empty string, never null.
  const std::string Text = TextOf(ui.tInsert);
  SetCaption(ui.rInsert, BoolText(WriterIntf->Insert(Text.c_str())));
}
