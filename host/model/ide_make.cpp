// Project > Make: the checks that stand in for a build.
#include "ide_model.h"

#include "ide_dfm.h"
#include "ide_files.h"
#include "ide_names.h"

#include <filesystem>

namespace ide {

bool TIdeModel::Make() {
  bool Ok = true;
  EventNotify(ota::enBeforeCompile, false);
  if (!FProject) {
    Message("Make: no project is open");
    Ok = false;
  } else {
    for (const TProjectUnit &U : FProject->Units) {
      std::vector<std::string> Needed{U.FileName};
      if (U.FileName != FProject->MainSource)
        Needed.push_back(TProject::HeaderFileOf(U));
      if (!U.FormName.empty())
        Needed.push_back(TProject::FormFileOf(U));
      for (const std::string &F : Needed)
        if (!IsRegularFile(F)) {
          Message("Make: " + FileOnly(F) + (Exists(F) ? ": not a file" : ": missing"));
          Ok = false;
        }
      if (U.FormName.empty() || !IsRegularFile(TProject::FormFileOf(U)))
        continue;
      std::string Text, Error;
      const TBuffer *Open = FindBuffer(TProject::FormFileOf(U));
      if (Open)
        Text = Open->Text();
      else if (!ReadWholeFile(TProject::FormFileOf(U), Text, Error)) {
        Message("Make: " + Error);
        Ok = false;
        continue;
      }
      TDfmObject Root;
      if (!ParseDfmText(Text, Root, Error)) {
        Message("Make: " + FileOnly(TProject::FormFileOf(U)) + ": " + Error);
        Ok = false;
      } else if (Root.Name != U.FormName) {
        Message("Make: " + FileOnly(TProject::FormFileOf(U)) + ": the form is " + Root.Name +
                ", the project says " + U.FormName);
        Ok = false;
      }
    }
    Message(std::string("Make: ") + FProject->Name + (Ok ? ": no errors" : ": failed"));
  }
  EventNotify(ota::enAfterCompile, Ok);
  return Ok;
}

} // namespace ide
