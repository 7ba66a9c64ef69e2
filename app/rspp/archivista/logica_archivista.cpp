#include "rspp/archivista/logica_archivista.h"

#include <QCryptographicHash>

namespace orv {

QString hashFile(const QByteArray &bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

} // namespace orv
