// Project > Make: the checks that stand in for a build.
#include "ide_model.h"

#include "ide_dfm.h"
#include "ide_files.h"
#include "ide_names.h"

#include <filesystem>

namespace ide {

// Both events are sent even with no project open, so a listener that saw the start also hears the
// end and its result. A problem does not stop the loop: one run reports what is wrong with all the
// units.
bool TIdeModel::Make() {
  bool Ok = true;
  EventNotify(ota::enBeforeCompile, false);
  if (!FProject) {
    Message("Make: no project is open");
    Ok = false;
  } else {
    for (const TProjectUnit &Unit : FProject->Units) {
      std::vector<std::string> Needed{Unit.FileName};
      // The main source is listed among the units but is not expected to have a header.
      if (Unit.FileName != FProject->MainSource)
        Needed.push_back(TProject::HeaderFileOf(Unit));
      if (!Unit.FormName.empty())
        Needed.push_back(TProject::FormFileOf(Unit));
      for (const std::string &File : Needed)
        if (!IsRegularFile(File)) {
          Message("Make: " + FileOnly(File) + (Exists(File) ? ": not a file" : ": missing"));
          Ok = false;
        }
      // A missing form file was reported just above, so it is not read and reported again.
      if (Unit.FormName.empty() || !IsRegularFile(TProject::FormFileOf(Unit)))
        continue;
      std::string Text, Error;
      const TBuffer *Open = FindBuffer(TProject::FormFileOf(Unit));
      // An open form is checked as it stands in the editor, unsaved changes included.
      if (Open)
        Text = Open->Text();
      else if (!ReadWholeFile(TProject::FormFileOf(Unit), Text, Error)) {
        Message("Make: " + Error);
        Ok = false;
        continue;
      }
      TDfmObject Root;
      if (!ParseDfmText(Text, Root, Error)) {
        Message("Make: " + FileOnly(TProject::FormFileOf(Unit)) + ": " + Error);
        Ok = false;
      } else if (Root.Name != Unit.FormName) {
        Message("Make: " + FileOnly(TProject::FormFileOf(Unit)) + ": the form is " + Root.Name +
                ", the project says " + Unit.FormName);
        Ok = false;
      }
    }
    Message(std::string("Make: ") + FProject->Name + (Ok ? ": no errors" : ": failed"));
  }
  EventNotify(ota::enAfterCompile, Ok);
  return Ok;
}

} // namespace ide
