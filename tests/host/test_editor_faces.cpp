// The code editor's faces: a piece drawn from the glyphs a face learnt once
// shows exactly what QPainter::drawText shows, whatever fonts the machine has.
#include "ide_editor.h"
#include "ide_editorfaces.h"
#include "test_app.h"

#include <QFontInfo>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <functional>

using ide::TEditorFace;

namespace {

const TEditorFace Faces[] = {TEditorFace::Regular, TEditorFace::Bold, TEditorFace::Italic,
                             TEditorFace::BoldItalic};

struct TPiece {
  const char *Text;
  QPointF Origin;
};

// Pieces as the editor hands them: a token, a run of code with spaces, a
// piece that starts left of the view or between pixels, one of blanks, and
// ones with characters outside printable ASCII (drawn by shaping).
const TPiece Pieces[] = {
    {"return", {4, 13}},
    {"    Value42 = Compute(Value42, 42); ", {4.0 + 7 * 7.1875, 29}},
    {"// ~!@#$%^&*()_+{}|:\"<>?`-=[]\\;',./", {-11.5, 45}},
    {"iIl1 WMm0O", {3.3, 61.25}},
    {"fi ff -> == != <= >= && ||", {100.015625, 77}},
    {"     ", {4, 93}},
    {"caf\u00e9 \u20ac \u00bd", {4, 109}},
    {"a\u0001b\u007fc", {4, 125}},
};

QImage Drawn(const std::function<void(QPainter &)> &Draw, const QTransform &Transform) {
  QImage Image(900, 300, QImage::Format_ARGB32_Premultiplied);
  Image.fill(Qt::white);
  QPainter Painter(&Image);
  Painter.setTransform(Transform);
  Painter.setPen(QColor(0x00, 0x00, 0x80));
  Draw(Painter);
  return Image;
}

} // namespace

TEST(EditorFaces, APieceShowsWhatDrawTextShowsInEveryFace) {
  const ide::TCodeEditor Editor;
  ide::TEditorFaces Faces(Editor.font());
  // As a widget paints, offset in its window, and as a screen of twice the
  // pixels paints.
  const QTransform Transforms[] = {QTransform(), QTransform::fromTranslate(17, 5),
                                   QTransform::fromScale(2, 2)};
  for (const TEditorFace Face : ::Faces)
    for (const QTransform &Transform : Transforms)
      for (const TPiece &Piece : Pieces) {
        const QString Text = QString::fromUtf8(Piece.Text);
        SCOPED_TRACE(Text.toStdString() + " in " + QFontInfo(Faces.Font(Face)).family().toStdString() +
                     " face " + std::to_string(int(Face)) +
                     (Faces.DrawsDirectly(Face) ? " (direct)" : " (shaped)") + " scale " +
                     std::to_string(Transform.m11()));
        const QImage Ours = Drawn([&](QPainter &P) { Faces.Draw(P, Face, Piece.Origin, Text); }, Transform);
        const QImage Shaped = Drawn(
            [&](QPainter &P) {
              P.setFont(Faces.Font(Face));
              P.drawText(Piece.Origin, Text);
            },
            Transform);
        EXPECT_TRUE(Ours == Shaped);
        EXPECT_FALSE(Ours == Drawn([](QPainter &) {}, Transform) && !Text.trimmed().isEmpty())
            << "the piece drew nothing";
      }
}

// The gutter's numbers, right-aligned and centred in a line's box.
TEST(EditorFaces, ANumberAtTheRightOfABoxShowsWhatDrawTextShows) {
  const ide::TCodeEditor Editor;
  ide::TEditorFaces Faces(Editor.font());
  const QRect Boxes[] = {{0, 4, 41, 17}, {0, 21, 41, 16}, {3, 38, 40, 20}, {0, 61, 57, 23}, {0, 90, 41, 15}};
  const char *Numbers[] = {"1", "42", "999", "10000", "1234567", "-3", "x y"};
  for (const QTransform &Transform : {QTransform(), QTransform::fromScale(2, 2)})
    for (const QRect &Box : Boxes)
      for (const char *Number : Numbers) {
        SCOPED_TRACE(std::string(Number) + " in a box " + std::to_string(Box.height()) + " high at " +
                     std::to_string(Box.y()) + ", scale " + std::to_string(Transform.m11()));
        const QString Text = QString::fromLatin1(Number);
        const QImage Ours = Drawn(
            [&](QPainter &P) { Faces.DrawRightAligned(P, TEditorFace::Regular, Box, Text); }, Transform);
        const QImage Shaped = Drawn(
            [&](QPainter &P) {
              P.setFont(Faces.Font(TEditorFace::Regular));
              P.drawText(Box, Qt::AlignRight | Qt::AlignVCenter, Text);
            },
            Transform);
        EXPECT_TRUE(Ours == Shaped);
      }
}

TEST(EditorFaces, TheFacesAreTheEditorFontsStyles) {
  const ide::TCodeEditor Editor;
  const ide::TEditorFaces Faces(Editor.font());
  for (const TEditorFace Face : ::Faces) {
    const QFont &Font = Faces.Font(Face);
    EXPECT_EQ(Font.family(), Editor.font().family());
    EXPECT_EQ(Font.pointSizeF(), Editor.font().pointSizeF());
    EXPECT_EQ(Font.bold(), Face == TEditorFace::Bold || Face == TEditorFace::BoldItalic);
    EXPECT_EQ(Font.italic(), Face == TEditorFace::Italic || Face == TEditorFace::BoldItalic);
  }
}

namespace {

// A layout table whose feature list holds Tags (its offsets point nowhere:
// only the list is read).
QByteArray LayoutTable(const std::vector<const char *> &Tags) {
  QByteArray Table("\x00\x01\x00\x00\x00\x0A\x00\x0A\x00\x00", 10);
  Table.append(char(Tags.size() >> 8)).append(char(Tags.size() & 0xFF));
  for (const char *Tag : Tags)
    Table.append(Tag, 4).append("\x00\x00", 2);
  return Table;
}

struct TTablesCase {
  const char *What;
  QByteArray Gsub, Gpos;
  bool Joins;
};

} // namespace

TEST(EditorFaces, AFontThatJoinsOrKernsIsToldFromItsFeatureLists) {
  const TTablesCase Cases[] = {
      {"no layout tables", {}, {}, false},
      {"single forms and marks only", LayoutTable({"ccmp", "locl", "smcp", "zero"}),
       LayoutTable({"mark", "mkmk"}), false},
      {"ligatures", LayoutTable({"ccmp", "liga"}), {}, true},
      {"contextual forms", LayoutTable({"calt"}), {}, true},
      {"kerning", {}, LayoutTable({"mark", "kern"}), true},
      {"a feature list past the table's end", QByteArray("\x00\x01\x00\x00\x00\x0A\x00\x40", 8), {}, true},
      {"a record cut short", LayoutTable({"ccmp", "liga"}).chopped(8), {}, true},
  };
  for (const TTablesCase &Case : Cases)
    EXPECT_EQ(ide::JoinsOrKerns(Case.Gsub, Case.Gpos), Case.Joins) << Case.What;
}
