// Qt's offscreen platform warns about every window feature it lacks ("This
// plugin does not support raise()"); runs without a display need none of them.
#pragma once

namespace ide {

// Drops those warnings when the application runs on the offscreen platform;
// every other message goes where it went before. Call after QApplication exists.
void QuietOffscreenPlatform();

} // namespace ide
