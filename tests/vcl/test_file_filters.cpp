// File dialog filters: the class library's "description|patterns" pairs as
// the Qt file dialog reads them.
#include "test_app.h"
#include "vcl_qtdriver.h"

#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>

#include <gtest/gtest.h>

namespace {

struct TFilterCase {
  const char *Filter;
  const char *Qt;
};

class FileFilters : public ::testing::TestWithParam<TFilterCase> {};

TEST_P(FileFilters, EachFilterIsOneDescriptionWithItsPatternsSeparatedBySpaces) {
  EXPECT_EQ(vcl::QtFilterFromVcl(GetParam().Filter).toStdString(), GetParam().Qt);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FileFilters,
    ::testing::Values(
        TFilterCase{"C++ files (*.cpp;*.h)|*.cpp;*.h|Form files (*.dfm)|*.dfm|Any file (*)|*",
                    "C++ files (*.cpp *.h);;Form files (*.dfm);;Any file (*)"},
        TFilterCase{"Packages|*.so", "Packages (*.so)"},
        // The patterns after the bar are what counts, not the description's note.
        TFilterCase{"Bitmaps (*.bmp)|*.bmp;*.dib", "Bitmaps (*.bmp *.dib)"},
        TFilterCase{"Text (plain)|*.txt", "Text (plain) (*.txt)"},
        TFilterCase{"Sources| *.cpp ; ;*.h ", "Sources (*.cpp *.h)"},
        // A description without its pattern is left out, as the dialog would show nothing for it.
        TFilterCase{"Units (*.cpp)|*.cpp|Dangling", "Units (*.cpp)"}));

// What Qt's own dialog makes of File > Open's filter: its file list shows the
// example project's sources and headers.
TEST(FileFilterDialog, TheCppFilterListsTheSourcesAndHeaders) {
  QFileDialog Dialog(nullptr, "Open", OMBREX_EXAMPLES_DIR,
                     vcl::QtFilterFromVcl("C++ files (*.cpp;*.h)|*.cpp;*.h|Any file (*)|*"));
  Dialog.setOption(QFileDialog::DontUseNativeDialog);
  auto *Model = Dialog.findChild<QFileSystemModel *>();
  ASSERT_NE(Model, nullptr);
  const QStringList Shown =
      QDir(OMBREX_EXAMPLES_DIR).entryList(Model->nameFilters(), QDir::Files, QDir::Name);
  EXPECT_EQ(Shown, QStringList({"Project1.cpp", "Unit1.cpp", "Unit1.h", "Unit2.cpp", "Unit2.h"}));
}

} // namespace
