#include "ide_dfm.h"
#include "vcl_compstream.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

TEST(DfmText, TheExampleFormParses) {
  std::ifstream In(std::string(OMBREX_EXAMPLES_DIR) + "/Unit1.dfm", std::ios::binary);
  std::stringstream S;
  S << In.rdbuf();
  ide::TDfmObject Root;
  std::string Error;
  ASSERT_TRUE(ide::ParseDfmText(S.str(), Root, Error)) << Error;
  EXPECT_EQ(Root.Name, "Form1");
  EXPECT_EQ(Root.ClassName, "TForm1");
  EXPECT_EQ(Root.Property("Caption"), "'Form1'");
  EXPECT_EQ(Root.Children.size(), 2u);
}

TEST(DfmText, MalformedFormsNameTheLine) {
  struct {
    const char *Text, *Says;
  } Cases[] = {
      {"", "empty"},
      {"object Form1 TForm1\nend\n", "line 1"},
      {"object Form1: TForm1\n  Left = 1\n", "missing \"end\""},
      {"object Form1: TForm1\n  Left 1\nend\n", "line 2"},
      {"object Form1: TForm1\n  Items = (\n  'a'\nend\n", "missing ')'"},
      {"object Form1: TForm1\n  Caption = 'a' +\n", "past the end"},
  };
  for (const auto &C : Cases) {
    ide::TDfmObject Root;
    std::string Error;
    EXPECT_FALSE(ide::ParseDfmText(C.Text, Root, Error)) << C.Text;
    EXPECT_NE(Error.find(C.Says), std::string::npos) << Error;
  }
  ide::TDfmObject Root;
  std::string Error;
  EXPECT_TRUE(ide::ParseDfmText(
      "object F: TF\n  Lines.Strings = (\n    'a'\n    'b)')\n  Font.Style = [fsBold]\nend\n", Root, Error))
      << Error;
  EXPECT_EQ(Root.Properties.size(), 2u);
}

TEST(ComponentStream, RoundTripThroughTheResourceAndToText) {
  vcl::TComponentImage Form;
  Form.ClassName = "TFormName";
  Form.Name = "FormName";
  vcl::TPropValue Set;
  Set.Kind = vcl::TPropValue::Set;
  Set.Names = {"fsBold", "fsItalic"};
  vcl::TPropValue Quote = vcl::TComponentImage::StringValue("it's\ttabbed");
  Form.Properties = {{"Left", vcl::TComponentImage::IntValue(-5)},
                     {"Width", vcl::TComponentImage::IntValue(70000)},
                     {"Caption", Quote},
                     {"Font.Style", Set},
                     {"Position", vcl::TComponentImage::IdentValue("poDefaultPosOnly")}};
  vcl::TComponentImage Button;
  Button.ClassName = "TButton";
  Button.Name = "Button1";
  Form.Children.push_back(Button);

  vcl::TMemoryStream S;
  vcl::WriteComponentRes(&S, "FormName", Form);
  const auto *Bytes = static_cast<const std::uint8_t *>(S.Memory());
  const vcl::TComponentImage Back = vcl::ReadComponentRes(Bytes, std::size_t(S.GetSize()));
  EXPECT_EQ(vcl::ComponentToText(Back), vcl::ComponentToText(Form));
  EXPECT_EQ(vcl::ComponentToText(Back), "object FormName: TFormName\r\n"
                                        "  Left = -5\r\n"
                                        "  Width = 70000\r\n"
                                        "  Caption = 'it''s'#9'tabbed'\r\n"
                                        "  Font.Style = [fsBold, fsItalic]\r\n"
                                        "  Position = poDefaultPosOnly\r\n"
                                        "  object Button1: TButton\r\n"
                                        "  end\r\n"
                                        "end\r\n");
  // Every cut before the end of the stream is refused, never read past (only
  // the padding after it may go).
  const std::size_t End = std::size_t(Bytes[0] | Bytes[1] << 8) + std::size_t(Bytes[4] | Bytes[5] << 8);
  ASSERT_LE(End, std::size_t(S.GetSize()));
  for (std::size_t Cut = 0; Cut < End; ++Cut)
    EXPECT_THROW(vcl::ReadComponentRes(Bytes, Cut), vcl::Exception) << Cut;
}
