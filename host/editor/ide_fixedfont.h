// The font of the code editor and of the host's other text panes, whose
// columns must line up whatever fonts the machine has.
#pragma once

#include <QFont>

namespace ide {

// True when every printable ASCII character advances by the same width in
// Font, upright, bold, italic and both (the editor draws keywords bold and
// comments italic on the upright font's columns): what a person sees as fixed
// width, whatever the font's own metadata claims.
bool AdvancesEvenly(const QFont &Font);

// The desktop's fixed font when it measures as fixed width; otherwise the
// first that does of the typewriter family fontconfig offers and the
// installed families; the desktop's font when none does.
QFont FixedWidthFont();

} // namespace ide
