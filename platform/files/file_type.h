#pragma once

#include <QByteArray>
#include <QString>

namespace orv::files {

// The media type that a file's first bytes show, whatever its name says
// ("application/pdf" for "%PDF-…"); "application/octet-stream" when they
// show nothing known.
QString mediaTypeOfContent(const QByteArray &firstBytes);

} // namespace orv::files
