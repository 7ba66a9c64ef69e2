#pragma once

#include "backend/firestore.h"
#include "platform/db/embedded.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace orv::test {

// A fresh embedded database in a temporary folder, in strict index mode with the
// application's index file, installed as the application's database for one test.
class TestDatabase {
public:
    TestDatabase() {
        db::EmbeddedOptions options;
        options.indexFile = QStringLiteral(ORVANTO_INDEX_FILE);
        options.strictIndexes = true;
        auto opened =
            db::openEmbeddedDatabase(m_dir.filePath(QStringLiteral("test.sqlite")), options);
        if (!opened.ok()) {
            ADD_FAILURE() << "cannot open the test database: "
                          << opened.error().message.toStdString();
            return;
        }
        m_db = opened.value();
        setFirestore(m_db);
    }
    ~TestDatabase() { setFirestore(nullptr); }

    db::EmbeddedDatabase &operator*() { return *m_db; }
    db::EmbeddedDatabase *operator->() { return m_db.get(); }

private:
    QTemporaryDir m_dir;
    std::shared_ptr<db::EmbeddedDatabase> m_db;
};

} // namespace orv::test
