#pragma once

#include <QImage>
#include <QString>

namespace orv::ui {

// Reads an image in one of the formats built into Qt (PNG, BMP, XPM…) with
// that format's own reader. Qt otherwise asks every image-format plug-in
// whether it knows the file, loading them all (and the libraries behind
// them) even for a PNG. A null image when the file is missing or not in
// that format.
QImage readBuiltInImage(const QString &path, const char *format);

} // namespace orv::ui
