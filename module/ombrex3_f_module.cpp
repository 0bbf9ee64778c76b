/*
 * Runs a module interface's operations from buttons and shows each yes or no answer in a label.
 * The editor, form and resource interfaces the module hands out go to InspectModally, whose
 * dialogs borrow them. The notifier log takes a different path: it is a separate window with its
 * own reference on the module. ModuleIntf is borrowed and used without a null check, so it must be
 * set before any click.
 */
#include "ombrex3_f_module.h"

#include "ombrex3_dialogs.h"
#include "ombrex3_f_edit.h"
#include "ombrex3_f_form.h"
#include "ombrex3_f_mnot.h"
#include "ombrex3_f_resform.h"
#include "vcl_cp1252.h"

using vcl::OnEvent;
using vcl::SetCaption;
using vcl::TextOf;

TModuleForm::TModuleForm(QObject *AOwner) : vcl::TForm(AOwner) {
  ui.setupUi(this);
  InitDesign();
  OnEvent(ui.IsProjectModule, &QPushButton::clicked, this, &TModuleForm::IsProjectModuleClick);
  OnEvent(ui.Close, &QPushButton::clicked, this, &TModuleForm::CloseClick);
  OnEvent(ui.Save, &QPushButton::clicked, this, &TModuleForm::SaveClick);
  OnEvent(ui.Rename, &QPushButton::clicked, this, &TModuleForm::RenameClick);
  OnEvent(ui.ShowSource, &QPushButton::clicked, this, &TModuleForm::ShowSourceClick);
  OnEvent(ui.ShowForm, &QPushButton::clicked, this, &TModuleForm::ShowFormClick);
  OnEvent(ui.GetEditorInterface, &QPushButton::clicked, this, &TModuleForm::GetEditorInterfaceClick);
  OnEvent(ui.GetFormInterface, &QPushButton::clicked, this, &TModuleForm::GetFormInterfaceClick);
  OnEvent(ui.GetAncestorModule, &QPushButton::clicked, this, &TModuleForm::GetAncestorModuleClick);
  OnEvent(ui.GetProjectResource, &QPushButton::clicked, this, &TModuleForm::GetProjectResourceClick);
  OnEvent(ui.btnAddNotifier, &QPushButton::clicked, this, &TModuleForm::btnAddNotifierClick);
  // Called by hand after setupUi, since it needs the page control that setupUi creates.
  FormCreate(this);
}

void TModuleForm::FormCreate(QObject *) { ui.PageControl1->setCurrentWidget(ui.General); }

void TModuleForm::IsProjectModuleClick(QObject *) {
  SetCaption(ui.rIsProjectModule, BoolText(ModuleIntf->IsProjectModule()));
}
// Closes the module, not this dialog, which stays open with its borrowed pointer whatever the
// answer.
void TModuleForm::CloseClick(QObject *) { SetCaption(ui.rClose, BoolText(ModuleIntf->Close())); }
void TModuleForm::SaveClick(QObject *) {
  SetCaption(ui.rSave, BoolText(ModuleIntf->Save(ui.ForceSave->isChecked())));
}
// The typed name is passed on without a check here, even when empty; the module's answer decides
// what the label shows.
void TModuleForm::RenameClick(QObject *) {
  SetCaption(ui.rRename, BoolText(ModuleIntf->Rename(TextOf(ui.tRename))));
}
void TModuleForm::ShowSourceClick(QObject *) {
  SetCaption(ui.rShowSource, BoolText(ModuleIntf->ShowSource()));
}
void TModuleForm::ShowFormClick(QObject *) { SetCaption(ui.rShowForm, BoolText(ModuleIntf->ShowForm())); }

void TModuleForm::GetEditorInterfaceClick(QObject *) {
  InspectModally(this, ModuleIntf->GetEditorInterface(), &TEditorForm::EditorIntf,
                 "Editor Interface not found");
}

void TModuleForm::GetFormInterfaceClick(QObject *) {
  InspectModally(this, ModuleIntf->GetFormInterface(), &TFormForm::FormIntf, "Form Interface not found");
}

void TModuleForm::GetAncestorModuleClick(QObject *) {
  vcl::Application->MessageBox("Not implemented", "Module Interface", 0);
}

void TModuleForm::GetProjectResourceClick(QObject *) {
  InspectModally(this, ModuleIntf->GetProjectResource(), &TResourceFileForm::ResourceFileIntf,
                 "Resource File not found");
}

// Each click registers one more notifier: two clicks give two windows, each logging the same
// module until it is closed.
void TModuleForm::btnAddNotifierClick(QObject *) {
  // Owned by the application, not by this dialog: the log outlives it.
  auto *Window = new TModuleNotifierForm(vcl::Application);
  // Attaching adds a reference, so the log can still unregister its notifier after this dialog's
  // opener has released the module.
  Window->AttachToModule(vcl::ToAnsi(windowTitle()), ModuleIntf);
  Window->Show();
}
