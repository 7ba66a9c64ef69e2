#pragma once

#include "backend/backend.h"
#include "backend/schema/util/firestore_util.h"
#include "components/cucine_aziende/cucine_aziende.h"
#include "components/utente_corrente/utente_corrente.h"
#include "platform/db/embedded.h"

#include <QCoro/QCoroTask>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace orv::test {

// A users record as the stream would give it, without a database.
inline UsersRecord utente(const QString &uid, QVariantMap campi) {
    // Lists arrive from the database as variant lists.
    for (auto it = campi.begin(); it != campi.end(); ++it) {
        if (it->metaType() == QMetaType::fromType<QStringList>()) {
            QVariantList lista;
            for (const QString &v : it->toStringList())
                lista << v;
            *it = lista;
        }
    }
    return UsersRecord(db::DocumentReference(QStringLiteral("users/") + uid), campi);
}

// A fresh embedded database installed as the application's, and the signed-in
// user driven by the test.
class ComponentsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        auto opened = db::openEmbeddedDatabase(m_dir.filePath(QStringLiteral("c.sqlite")));
        ASSERT_TRUE(opened.ok()) << opened.error().message.toStdString();
        database = opened.value();
        setFirestore(database);
        fontiUtenteCorrente() = {};
        notificaRecordUtente(std::nullopt);
        CucineAziende::instance().reimposta();
    }
    void TearDown() override {
        CucineAziende::instance().reimposta();
        notificaRecordUtente(std::nullopt);
        fontiUtenteCorrente() = {};
        setFirestore(nullptr);
    }

    void scrivi(const QString &path, const QVariantMap &data) {
        const db::Map stored = mapToFirestore(data);
        const core::Status written =
            QCoro::waitFor(database->set(db::DocumentReference(path), stored));
        ASSERT_TRUE(written.ok()) << written.error().message.toStdString();
    }

    // Signs the user in and, when asked, waits for the kitchen map.
    void accedi(const std::optional<UsersRecord> &record, bool attendiCucine = true) {
        notificaRecordUtente(record);
        CucineAziende::instance().avviaSuAuth();
        if (record && attendiCucine) {
            ASSERT_TRUE(
                QTest::qWaitFor([] { return CucineAziende::instance().mappaCaricata(); }, 5000));
        }
    }

    QTemporaryDir m_dir;
    std::shared_ptr<db::EmbeddedDatabase> database;
};

} // namespace orv::test
