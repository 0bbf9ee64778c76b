// What the inspector dialogs share: how a yes/no result reads, and opening a
// child inspector over an interface that a handler has just been handed, with
// the one reference that came with it.
#pragma once

#include "ota_ref.h"
#include "vcl_application.h"

#include <QWidget>

#include <memory>

inline const char *BoolText(bool Value) { return Value ? "true" : "false"; }

// A null interface is reported as NotFound (caption "Error") and nothing else
// happens. Otherwise the child, owned by Owner, borrows the interface through
// Field for its modal run; it is destroyed before the interface is released,
// once, also when the run ends by an exception.
template <typename TChild, typename TIntf, typename TSetup>
void InspectModally(QWidget *Owner, TIntf *Intf, TIntf *TChild::*Field, const char *NotFound,
                    TSetup &&Setup) {
  if (!Intf) {
    vcl::Application->MessageBox(NotFound, "Error", 0);
    return;
  }
  // Declared first, so that it goes last: after the child that borrows it.
  const ota::TRef<TIntf> Reference(Intf);
  std::unique_ptr<TChild> Child(new TChild(Owner));
  (*Child).*Field = Intf;
  Setup(*Child);
  Child->ShowModal();
}

template <typename TChild, typename TIntf>
void InspectModally(QWidget *Owner, TIntf *Intf, TIntf *TChild::*Field, const char *NotFound) {
  InspectModally(Owner, Intf, Field, NotFound, [](TChild &) {});
}
