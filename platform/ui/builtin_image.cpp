/*
 * Switches format detection off before reading, so that the decoder is chosen by `format` alone.
 */
#include "platform/ui/builtin_image.h"

#include <QByteArray>
#include <QImageReader>

namespace orv::ui {

QImage readBuiltInImage(const QString &path, const char *format) {
    QImageReader reader(path, QByteArray(format));
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

} // namespace orv::ui
