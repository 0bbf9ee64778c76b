// Looking at entries' data through the add-in leaves the project's resources
// as they were: nothing to save, nothing in the way of closing the project.
#include "resdlg_fixture.h"

using namespace resdlg_test;

namespace {

std::string ViewEntry(int Index, const std::string &Label) {
  return "set eGetEntry \"" + std::to_string(Index) +
         "\"\nclick btnGetEntry\nform \"ResourceEntryForm\"\npage \"Data\"\nclick btnGetData\nexpect "
         "tGetData \"" +
         Label + "\"\nclose\n";
}

} // namespace

TEST_F(ResDlgTest, ViewingEveryKindOfDataLeavesTheResourcesUnmodifiedAndTheProjectCloses) {
  const std::string Before = Project.Read("Project1.res");
  // A picture, an icon and a dump of the project's own entries.
  Play(OpenResources() + ViewEntry(3, "RT_BITMAP: 1192") + ViewEntry(0, "RT_ICON: 744") +
       ViewEntry(4, "RT_VERSION: 740") + CloseResources());
  EXPECT_FALSE(Session->Model.ResourcesModified());
  EXPECT_TRUE(Session->Model.CloseProject());
  EXPECT_FALSE(Session->Model.Project());
  EXPECT_EQ(Project.Read("Project1.res"), Before);
}

TEST_F(ResDlgTest, DataChangedThroughTheAddInStillKeepsTheProjectOpenUntilSaved) {
  Play(OpenResources() + CreateEntry("800") + "click btnSetData\nanswer-file \"" + File("d.bin", "abc") +
       "\"\nclose\n" + CloseResources());
  EXPECT_TRUE(Session->Model.ResourcesModified());
  EXPECT_FALSE(Session->Model.CloseProject());
  EXPECT_TRUE(Session->Model.Project());
}
