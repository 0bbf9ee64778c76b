/*
 * Checks that a form keeps its content as it moves between its binary stream, its resource
 * wrapping and its text. The vcl side builds a component image, writes and reads it as bytes and
 * turns it into text; the ide side parses that text into its own object tree, and form_tree
 * compares the tree with the image that was written. Around this loop stand the refusals:
 * malformed text, cut or mislabelled resources, names that are not identifiers and numbers without
 * a text form. Each refusal is matched on part of its message, so a change of wording in the
 * readers or writers can fail these tests.
 */
#include "form_tree.h"
#include "ide_dfm.h"
#include "vcl_compstream.h"
#include "vcl_resformat.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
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
  // A property keeps its value as written in the file, quotes included; DfmStringValue is what
  // turns it into the plain string.
  EXPECT_EQ(Root.Property("Caption"), "'Form1'");
  EXPECT_EQ(Root.Children.size(), 2u);
}

TEST(DfmText, MalformedFormsNameTheLine) {
  struct {
    const char *Text, *Says;
  } Cases[] = {
      {"", "line 1: the form is empty"},
      {"object Form1 TForm1\nend\n", "line 1"},
      {"object Form1: TForm1\n  Left = 1\n", "line 3: missing \"end\""},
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
  // The counterpart that must parse: in 'b)') the first parenthesis stands inside the quotes and
  // is text, and only the second closes the list. Were the first taken as the end, the rest of the
  // line would not parse.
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
  // The integers need different widths: -5 fits a signed byte, -200 needs 16 bits, -32768 is the
  // lowest 16-bit value and 70000 needs 32 bits. A wrong width or a lost sign would show in the
  // text below.
  Form.Properties = {{"Left", vcl::TComponentImage::IntValue(-5)},
                     {"Top", vcl::TComponentImage::IntValue(-200)},
                     {"Tag", vcl::TComponentImage::IntValue(-32768)},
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
  // Bytes points into the stream's own memory, so S must stay alive and unwritten while it is in
  // use, down to the last cut.
  const auto *Bytes = static_cast<const std::uint8_t *>(S.Memory());
  const vcl::TComponentImage Back = vcl::ReadComponentRes(Bytes, std::size_t(S.GetSize()));
  // The first check alone would pass if the writer of the text lost the same thing on both sides,
  // so the second spells the text out. The apostrophe is doubled and the tab stands outside the
  // quotes as #9.
  EXPECT_EQ(vcl::ComponentToText(Back), vcl::ComponentToText(Form));
  EXPECT_EQ(vcl::ComponentToText(Back), "object FormName: TFormName\r\n"
                                        "  Left = -5\r\n"
                                        "  Top = -200\r\n"
                                        "  Tag = -32768\r\n"
                                        "  Width = 70000\r\n"
                                        "  Caption = 'it''s'#9'tabbed'\r\n"
                                        "  Font.Style = [fsBold, fsItalic]\r\n"
                                        "  Position = poDefaultPosOnly\r\n"
                                        "  object Button1: TButton\r\n"
                                        "  end\r\n"
                                        "end\r\n");
  // Every cut is refused, never read past: nothing follows the stream.
  const std::size_t End = std::size_t(S.GetSize());
  // Cut runs from 0, no bytes at all, to one byte short of the whole; the full length was read
  // successfully above.
  for (std::size_t Cut = 0; Cut < End; ++Cut)
    EXPECT_THROW(vcl::ReadComponentRes(Bytes, Cut), vcl::Exception) << Cut;
}

TEST(ComponentStream, TheResourceHeaderIsTheSixteenBitOne) {
  vcl::TComponentImage Form = vcl::CreateSubClass("TDlg");
  vcl::SetComponentName(Form, "Dlg");
  vcl::TMemoryStream S;
  // The resource name differs from the component's name: 0xE9 becomes 0xC9 in upper case, while
  // the stream keeps "Dlg", which is the name the text shows when read back.
  vcl::WriteComponentRes(&S, "Dlg\xe9", Form);
  const std::vector<std::uint8_t> Stream = vcl::WriteComponentStream(Form);
  const auto *Bytes = static_cast<const std::uint8_t *>(S.Memory());
  const std::vector<std::uint8_t> All(Bytes, Bytes + S.GetSize());
  // 0xFF, RT_RCDATA, the name upper-cased (Windows-1252 letters too), its
  // zero, the flags 0x1030, the size, then the stream and nothing more.
  std::vector<std::uint8_t> Expected = {
      0xFF, 10, 0, 'D', 'L', 'G', 0xC9, 0, 0x30, 0x10, std::uint8_t(Stream.size()), 0, 0, 0};
  Expected.insert(Expected.end(), Stream.begin(), Stream.end());
  EXPECT_EQ(All, Expected);
  EXPECT_EQ(vcl::ComponentToText(vcl::ReadComponentRes(Bytes, All.size())), "object Dlg: TDlg\r\nend\r\n");
  // The length of 3 keeps the zero in the string. A name that ends at its first zero cannot carry
  // one inside, so the writer has to refuse it.
  EXPECT_THROW(vcl::WriteComponentRes(&S, std::string("A\0B", 3), Form), vcl::EComponentError);
}

TEST(ComponentStream, TheReaderTakesBothHeadersAndNamesWhatIsWrong) {
  vcl::TComponentImage Form = vcl::CreateSubClass("TDlg");
  vcl::SetComponentName(Form, "Dlg");
  const std::vector<std::uint8_t> Stream = vcl::WriteComponentStream(Form);
  // Puts a handwritten header before the same valid stream, so that a row differs from a good
  // resource only in its header.
  const auto Sixteen = [&](std::vector<std::uint8_t> Head) {
    Head.insert(Head.end(), Stream.begin(), Stream.end());
    return Head;
  };
  // The stream's size as the one low byte that the headers below use; the form must stay small
  // enough for it to fit.
  const std::uint8_t N = std::uint8_t(Stream.size());
  // The record of a 32-bit resource file, as earlier builds wrote it.
  vcl::TResRecord R;
  R.Type = vcl::TResIdent::FromOrdinal(10);
  R.Name = vcl::TResIdent::FromName(u"DLG");
  R.MemoryFlags = 0x1030;
  R.Data = Stream;
  const std::vector<std::uint8_t> File = vcl::WriteResFile({R});
  // A 32-bit resource file opens with an empty record of 32 bytes. Skipping it leaves the form's
  // own record at the start, where the reader expects a header.
  const std::vector<std::uint8_t> ThirtyTwo(File.begin() + 32, File.end());
  // The form with one child behind the prefix of an inherited or ordered child.
  const auto Prefixed = [](std::vector<std::uint8_t> Prefix) {
    // Class and name each follow their length, and the last zero ends the form's properties. The
    // prefix goes exactly there, before the child's class name. Of the child's three closing
    // zeros, the first two end its properties and its children, and the third ends the form's
    // children.
    std::vector<std::uint8_t> S = {'T', 'P', 'F', '0', 4, 'T', 'D', 'l', 'g', 3, 'D', 'l', 'g', 0};
    S.insert(S.end(), Prefix.begin(), Prefix.end());
    const std::uint8_t Child[] = {7, 'T', 'B', 'u', 't', 't', 'o', 'n', 1, 'B', 0, 0, 0};
    S.insert(S.end(), std::begin(Child), std::end(Child));
    // The size is taken after the prefix is in: 14 bytes of form, the prefix and 13 bytes of
    // child, so 28 with the single byte 0xF1 and 31 with the longest prefix.
    std::vector<std::uint8_t> Res = {0xFF, 10, 0, 'D', 0, 0x30, 0x10, std::uint8_t(S.size()), 0, 0, 0};
    Res.insert(Res.end(), S.begin(), S.end());
    return Res;
  };
  const char *const WithChild = "object Dlg: TDlg\r\n  object B: TButton\r\n  end\r\nend\r\n";
  struct {
    const char *What;
    std::vector<std::uint8_t> Bytes;
    const char *Says; // empty: reads as Reads
    // Rows with a prefixed child replace this text with WithChild. The prefix is read past and
    // leaves no trace in the text, whether the order is 5 in one byte or 0x2C, 0x01, which is 300,
    // in two.
    const char *Reads = "object Dlg: TDlg\r\nend\r\n";
  } Cases[] = {
      {"16-bit", Sixteen({0xFF, 10, 0, 'D', 0, 0x30, 0x10, N, 0, 0, 0}), ""},
      {"16-bit, ordinal name", Sixteen({0xFF, 10, 0, 0xFF, 1, 0, 0x30, 0x10, N, 0, 0, 0}), ""},
      {"32-bit", ThirtyTwo, ""},
      {"inherited child", Prefixed({0xF1}), "", WithChild},
      {"ordered child", Prefixed({0xF2, 2, 5}), "", WithChild},
      {"inherited child ordered by 16 bits", Prefixed({0xF3, 3, 0x2C, 0x01}), "", WithChild},
      {"not RCDATA", Sixteen({0xFF, 3, 0, 'D', 0, 0x30, 0x10, N, 0, 0, 0}), "not of type RCDATA"},
      {"name without end", {0xFF, 10, 0, 'D', 'L', 'G'}, "no terminating zero"},
      {"size past the end", Sixteen({0xFF, 10, 0, 'D', 0, 0x30, 0x10, std::uint8_t(N + 1), 0, 0, 0}),
       "runs past the end"},
      {"size past the end by 4 GB", Sixteen({0xFF, 10, 0, 'D', 0, 0x30, 0x10, N, 0, 0, 1}),
       "runs past the end"},
      {"no stream",
       {0xFF, 10, 0, 'D', 0, 0x30, 0x10, 4, 0, 0, 0, 'T', 'P', 'F', '1'},
       "(no TPF0 signature) at offset 11"},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.What);
    // An empty Says marks a row that must read; the others must throw EComponentStreamError. The
    // offset in a message counts from the start of the resource: the 16-bit header with a
    // one-letter name is 11 bytes long, so a bad signature is at offset 11.
    if (!*C.Says) {
      EXPECT_EQ(vcl::ComponentToText(vcl::ReadComponentRes(C.Bytes.data(), C.Bytes.size())), C.Reads);
      continue;
    }
    try {
      vcl::ReadComponentRes(C.Bytes.data(), C.Bytes.size());
      ADD_FAILURE() << "read";
    } catch (const vcl::EComponentStreamError &E) {
      EXPECT_NE(std::string(E.what()).find(C.Says), std::string::npos) << E.what();
    }
  }
}

namespace {

// Does not check the names, which lets the tests below build components whose names the text must
// refuse.
vcl::TComponentImage Component(std::string Class, std::string Name) {
  vcl::TComponentImage C;
  C.ClassName = std::move(Class);
  C.Name = std::move(Name);
  return C;
}

// Through the binary stream, to text, and read back by the host's reader.
std::string RoundTrip(const vcl::TComponentImage &Form) {
  // Returns an empty string when nothing was lost. A text that does not parse gives its error
  // instead, so one comparison with "" covers both kinds of failure and prints the cause.
  const std::vector<std::uint8_t> Stream = vcl::WriteComponentStream(Form);
  const vcl::TComponentImage Read = vcl::ReadComponentStream(Stream.data(), Stream.size());
  ide::TDfmObject Back;
  std::string Error;
  if (!ide::ParseDfmText(vcl::ComponentToText(Read), Back, Error))
    return "does not read back: " + Error;
  return form_tree::Difference(Form, Back);
}

} // namespace

TEST(FormText, HostileStringsReadBackAsWritten) {
  // The text with "end" and "object Evil" would close the form and open another if its line breaks
  // were written raw. The length 10 takes in the literal's closing zero, so that string holds a
  // zero in the middle and one at the end. The 300 apostrophes exceed a one-byte length, and each
  // has to be doubled.
  const std::string Texts[] = {
      "",
      "it's",
      "''",
      "line one\r\nend\r\nobject Evil: TEvil",
      "tab\there",
      "ends with +",
      "+",
      "(unbalanced { < [",
      "#13 is text, not a code",
      std::string("zero\0byte", 10),
      "\x7f\x80\xe9\xff",
      std::string(300, '\''),
  };
  for (const std::string &T : Texts) {
    SCOPED_TRACE(T);
    vcl::TComponentImage Form = Component("TForm1", "Form1");
    vcl::TComponentImage Child = Component("TLabel", "Label1");
    // Tag after Caption, and Hint after the list in the form, show whether a string ended where it
    // should: one that swallowed the following line would change or lose the next property.
    Child.Properties = {{"Caption", vcl::TComponentImage::StringValue(T)},
                        {"Tag", vcl::TComponentImage::IntValue(1)}};
    vcl::TPropValue Lines;
    Lines.Kind = vcl::TPropValue::List;
    Lines.Items = {vcl::TComponentImage::StringValue(T), vcl::TComponentImage::StringValue(T)};
    Form.Properties = {{"Caption", vcl::TComponentImage::StringValue(T)},
                       {"Lines.Strings", Lines},
                       {"Hint", vcl::TComponentImage::StringValue(T)}};
    Form.Children = {Child, Component("TButton", "Button1")};
    EXPECT_EQ(RoundTrip(Form), "");
  }
}

TEST(FormText, NamesThatAreNotIdentifiersAreRefused) {
  const auto Ident = vcl::TComponentImage::IdentValue;
  vcl::TPropValue BadSet;
  BadSet.Kind = vcl::TPropValue::Set;
  // Only the second element is bad, as is only the second item of the collection below, so a check
  // that looks at the first alone does not pass.
  BadSet.Names = {"fsBold", "fs Italic"};
  vcl::TPropValue Items;
  Items.Kind = vcl::TPropValue::Collection;
  Items.CollectionItems = {{{"Width", vcl::TComponentImage::IntValue(1)}}, {{"Bad Name", Ident("x")}}};
  struct {
    const char *What;
    // The child's name comes before its class here, the reverse of the order Component takes.
    std::string Child, Class, Property;
    vcl::TPropValue Value;
    // The message quotes the name the way a form file writes a string, so a line break appears as
    // #13#10 and cannot break the message itself.
    const char *Says;
  } Cases[] = {
      {"child name with a space", "Button 1", "TButton", "Tag", Ident("x"), "component name 'Button 1'"},
      {"child name with a line break", "B\r\n  Left = 1", "TButton", "Tag", Ident("x"),
       "component name 'B'#13#10"},
      {"empty child name", "", "TButton", "Tag", Ident("x"), "component name ''"},
      {"class name with a colon", "B", "T:X", "Tag", Ident("x"), "class name 'T:X'"},
      {"class name starting with a digit", "B", "1T", "Tag", Ident("x"), "class name '1T'"},
      {"property name with a space", "B", "TButton", "Left Top", Ident("x"), "property name 'Left Top'"},
      {"property name that opens an object", "B", "TButton", "object", Ident("x"), "property name 'object'"},
      {"property name ending in a dot", "B", "TButton", "Font.", Ident("x"), "property name 'Font.'"},
      {"identifier value with a line break", "B", "TButton", "Tag", Ident("a\r\nend"),
       "identifier value 'a'#13#10"},
      {"empty identifier value", "B", "TButton", "Tag", Ident(""), "identifier value ''"},
      {"set element with a space", "B", "TButton", "Font.Style", BadSet, "set element 'fs Italic'"},
      {"collection item's property", "B", "TButton", "Items", Items, "property name 'Bad Name'"},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.What);
    vcl::TComponentImage Form = Component("TForm1", "Form1");
    vcl::TComponentImage Child = Component(C.Class, C.Child);
    Child.Properties = {{C.Property, C.Value}};
    Form.Children = {Child};
    // The binary stream carries any names; only the text refuses them.
    const std::vector<std::uint8_t> Stream = vcl::WriteComponentStream(Form);
    // Reading must succeed, and it stands outside the try block: an exception from the stream
    // would fail the test and not count as the refusal by the text writer.
    const vcl::TComponentImage Read = vcl::ReadComponentStream(Stream.data(), Stream.size());
    try {
      vcl::ComponentToText(Read);
      ADD_FAILURE() << "written as text";
    } catch (const vcl::EComponentError &E) {
      EXPECT_NE(std::string(E.what()).find(C.Says), std::string::npos) << E.what();
    }
  }
  // Dotted names are fine where the library writes them.
  vcl::TComponentImage Form = Component("TForm1", "Form1");
  Form.Properties = {{"Font.Style", vcl::TComponentImage::IdentValue("Form2.PopupMenu1")}};
  EXPECT_EQ(RoundTrip(Form), "");
}

TEST(FormText, StringValuesDecode) {
  struct {
    const char *Value;
    // No value means that the text is not a string, which is different from an empty string: ''
    // decodes to "", while an empty text is refused. #$41#66 mixes a hexadecimal and a decimal
    // code for "AB", and #256 is refused because it does not fit in a byte.
    std::optional<std::string> Is;
  } Cases[] = {
      {"'abc'", "abc"},        {"''", ""},
      {"'it''s'", "it's"},     {"'a'#13#10'b'", "a\r\nb"},
      {"#$41#66", "AB"},       {"'one ' + 'two'", "one two"},
      {"'open", std::nullopt}, {"#256", std::nullopt},
      {"#", std::nullopt},     {"abc", std::nullopt},
      {"'a' +", std::nullopt}, {"+ 'a'", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto &C : Cases)
    EXPECT_EQ(ide::DfmStringValue(C.Value), C.Is) << C.Value;
}

TEST(DfmText, LongBinaryAndContinuedValuesJoinTheirLines) {
  std::string Text = "object F: TF\n  Picture.Data = {\n";
  for (int I = 0; I < 1000; ++I)
    Text += "    0A0B0C0D\n";
  Text += "  }\n  Caption = 'a' +\n\n    'b' +\n    'c'\nend\n";
  ide::TDfmObject Root;
  std::string Error;
  ASSERT_TRUE(ide::ParseDfmText(Text, Root, Error)) << Error;
  ASSERT_EQ(Root.Properties.size(), 2u);
  // One byte for the brace, nine for each of the 1000 lines (a space and eight digits) and two for
  // the space and the closing brace, 9003 in all. The indentation of the lines is not kept.
  EXPECT_EQ(Root.Properties[0].second.size(), 1 + 9 * 1000 + 2u);
  EXPECT_EQ(Root.Properties[0].second.substr(0, 11), "{ 0A0B0C0D ");
  // The blank line after the first plus sign does not end the value; the parts are joined with
  // single spaces, and the plus signs stay until DfmStringValue decodes them.
  EXPECT_EQ(Root.Property("Caption"), "'a' + 'b' + 'c'");
  EXPECT_EQ(ide::DfmStringValue(Root.Property("Caption")), "abc");
}

TEST(FormText, NumbersAreWrittenInFullAndReadBack) {
  const auto Raw = [](auto Value) {
    std::vector<std::uint8_t> Bytes(sizeof Value);
    std::memcpy(Bytes.data(), &Value, sizeof Value);
    return Bytes;
  };
  // The 80-bit extended of 1e-10 and of -2.5, as the stream stores them.
  const long double Tiny = 1e-10L, Negative = -2.5L;
  // Only the first ten bytes hold the value where long double is the x87 type; the rest of its
  // storage is padding and must not reach the stream.
  std::vector<std::uint8_t> TinyBytes(10), NegativeBytes(10);
  std::memcpy(TinyBytes.data(), &Tiny, 10);
  std::memcpy(NegativeBytes.data(), &Negative, 10);
  struct {
    vcl::TPropValue::TKind Kind;
    // Currency is a 64-bit integer that counts ten-thousandths: 123456 is 12.3456, and 10500 is
    // 1.05 with its trailing zeros dropped. Single must be written with its own precision, since
    // 0.1f widened to double would print as 0.10000000149.
    std::vector<std::uint8_t> Bytes;
    const char *Text;
  } Cases[] = {
      {vcl::TPropValue::Extended, TinyBytes, "1e-10"},
      {vcl::TPropValue::Extended, NegativeBytes, "-2.5"},
      {vcl::TPropValue::Single, Raw(0.1f), "0.1"},
      {vcl::TPropValue::Date, Raw(45000.25), "45000.25"},
      {vcl::TPropValue::Currency, Raw(std::int64_t(123456)), "12.3456"},
      {vcl::TPropValue::Currency, Raw(std::int64_t(-5000)), "-0.5"},
      {vcl::TPropValue::Currency, Raw(std::int64_t(10500)), "1.05"},
      {vcl::TPropValue::Currency, Raw(std::int64_t(922337203685477580)), "92233720368547.758"},
  };
  // A locale that writes decimal commas (where the machine has one) must not
  // reach the form file.
  const char *Was = std::setlocale(LC_NUMERIC, nullptr);
  // Copied before the next call, because setlocale may overwrite the string it returned. If the
  // German locale is not installed, that call changes nothing and the rows run in the locale
  // already set.
  const std::string Previous = Was ? Was : "C";
  std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Text);
    vcl::TComponentImage Form = Component("TForm1", "Form1");
    vcl::TPropValue V;
    V.Kind = C.Kind;
    V.Raw = C.Bytes;
    Form.Properties = {{"Ratio", V}};
    // The name before the number and the line end after it pin the whole value, so extra digits or
    // an exponent would not match.
    EXPECT_NE(vcl::ComponentToText(Form).find(std::string("  Ratio = ") + C.Text + "\r\n"), std::string::npos)
        << vcl::ComponentToText(Form);
    EXPECT_EQ(RoundTrip(Form), "");
  }
  // The locale belongs to the whole process, so it is put back for the tests that follow. The loop
  // uses EXPECT_ checks, which do not leave the function early.
  std::setlocale(LC_NUMERIC, Previous.c_str());
  // Infinity has no text a form file reads back: refused, not written.
  vcl::TComponentImage Form = Component("TForm1", "Form1");
  vcl::TPropValue Inf;
  Inf.Kind = vcl::TPropValue::Date;
  Inf.Raw = Raw(std::numeric_limits<double>::infinity());
  Form.Properties = {{"Ratio", Inf}};
  EXPECT_THROW(vcl::ComponentToText(Form), vcl::EComponentError);
}
