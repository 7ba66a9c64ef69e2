/*
 * Names a content's media type by matching its bytes against Qt's MIME database.
 */
#include "platform/files/file_type.h"

#include <QMimeDatabase>

namespace orv::files {

QString mediaTypeOfContent(const QByteArray &firstBytes) {
    return QMimeDatabase().mimeTypeForData(firstBytes).name();
}

} // namespace orv::files
