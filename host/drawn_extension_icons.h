#pragma once

class QStyle;

namespace orv::host {

// The application's style, with the menu bar's and tool bars' extension
// arrows drawn in code. Qt's own style reads them from image files, and the
// first image file read makes Qt load every image-format plug-in (and the
// libraries behind them) although the window shows no image: with this style
// they load only when an image is first read. Everything else is the
// application's current style.
QStyle *styleWithDrawnExtensionIcons();

} // namespace orv::host
