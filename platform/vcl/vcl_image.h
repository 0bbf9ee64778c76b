// The image control over a QLabel: a picture stretched to the control's area
// is drawn by repeating pixels, as the platform stretches a bitmap; Qt's label
// would smooth it into a blur.
#pragma once

#include <QLabel>

namespace vcl {

// Makes Image draw its stretched picture by repeating pixels; unstretched
// pictures draw as before. Image owns what this adds.
void StretchByRepeatingPixels(QLabel *Image);

} // namespace vcl
