/*
 * Reads back what the archive dialogs leave behind, so that a test can compare stored files and
 * stored records after an action. Files come from the storage folder on disk, records from a query
 * over the "documenti" collection.
 */
#include "tests/app/rspp/dialoghi_archivio_test.h"

#include "backend/firestore.h"
#include "platform/db/database.h"

#include <QDirIterator>

namespace orv::test {

QStringList DialoghiArchivioTest::fileArchiviati() const {
    QStringList out;
    // Root and files are both made canonical, so cutting the root's length plus the slash leaves
    // the storage path, such as "rspp/Acme/1_a2.pdf".
    const QString radice = QDir(m_storage->folder().root()).canonicalPath();
    QDirIterator it(radice, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString f = QFileInfo(it.next()).canonicalFilePath();
        out << f.mid(radice.size() + 1);
    }
    out.sort();
    return out;
}

QMap<QString, QVariantMap> DialoghiArchivioTest::documentiSalvati() {
    QMap<QString, QVariantMap> out;
    const db::Query tutti = db::CollectionReference(QStringLiteral("documenti")).query();
    const auto letti = esegui(firestore().get(tutti));
    if (!letti.ok())
        return out;
    for (const db::DocumentSnapshot &d : letti.value().docs)
        out.insert(d.reference().id(), leggi(d.reference().path()));
    return out;
}

} // namespace orv::test
