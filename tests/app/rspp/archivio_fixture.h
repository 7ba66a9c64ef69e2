/*
 * Lets a test write records into a database of its own, sign a user in, open the archive's data
 * and look at what arrived. The live reads are wrapped in counting closures, so a test sees both
 * what was delivered and how often a read was opened. The opening helper blocks until the four
 * read states have left waiting, so records and user are normally put in place before it. Setup
 * and teardown reset the shared user sources and functions client, which keeps one test's state
 * out of the next.
 */
#pragma once

#include "backend/schema/util/firestore_util.h"
#include "components/utente_corrente/utente_corrente.h"
#include "custom_code/actions/action_services.h"
#include "date_archivio.h"
#include "platform/core/clock.h"
#include "platform/functions/fake_functions_client.h"
#include "record_archivio.h"
#include "rspp/dati_archivio.h"
#include "tests/app/backend/test_database.h"
#include "tests/support/run_task.h"

#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace orv::test {

// How often the archive's page data opened each live read.
struct LettureContate {
    int cartelle = 0;
    int documenti = 0;
    int utenti = 0;
    // The company list passed at each opening of the users read, in order, so its size equals
    // utenti.
    QList<QStringList> aziendeUtenti;
};

// The archive's page data on the embedded database in strict index mode, a
// manual clock on 10 May 2026, the fake server functions and a signed-in
// safety officer driven by the test.
class ArchivioTest : public ::testing::Test {
protected:
    void SetUp() override {
        fontiUtenteCorrente() = {};
        setFunctionsClient(funzioni);
    }
    void TearDown() override {
        // The page data is destroyed first, so removing the client and signing out below do not
        // reach a live object.
        dati.reset();
        setFunctionsClient(nullptr);
        notificaRecordUtente(std::nullopt);
        fontiUtenteCorrente() = {};
    }

    void scrivi(const QString &percorso, const QVariantMap &campi) {
        const core::Status esito =
            run(database->set(db::DocumentReference(percorso), mapToFirestore(campi)));
        // A failed assertion leaves only this helper: the test is marked failed, but its body goes
        // on.
        ASSERT_TRUE(esito.ok()) << esito.error().message.toStdString();
    }
    void cancella(const QString &percorso) {
        const core::Status esito = run(database->remove(db::DocumentReference(percorso)));
        ASSERT_TRUE(esito.ok()) << esito.error().message.toStdString();
    }

    // Signs in a safety officer following the companies.
    void accediRspp(const QStringList &aziende, const QVariantMap &altri = {}) {
        QVariantMap campi{{"isRspp", true},
                          {"aziendeGestiteRspp", aziende},
                          {"name", "Rita"},
                          {"surname", "Rspp"}};
        // Inserted after the defaults, so a key in altri wins: passing {"name", "Anna"} replaces
        // Rita and keeps the rest.
        for (auto it = altri.cbegin(); it != altri.cend(); ++it)
            campi.insert(it.key(), it.value());
        notificaRecordUtente(utenteArchivio(kUid, campi));
    }

    // The database's reads, counted.
    DatiArchivio::Sorgenti sorgentiContate() {
        DatiArchivio::Sorgenti base = DatiArchivio::sorgentiDatabase();
        // The closures share ownership of the counters and do not hold the fixture, so they can be
        // copied and called at a later time.
        auto conti = letture;
        return {[base, conti](const QString &uid) {
                    ++conti->cartelle;
                    return base.cartelle(uid);
                },
                [base, conti](const QStringList &aziende) {
                    ++conti->documenti;
                    return base.documenti(aziende);
                },
                [base, conti](const QStringList &aziende) {
                    ++conti->utenti;
                    conti->aziendeUtenti << aziende;
                    return base.utenti(aziende);
                }};
    }

    // Opens the page data and waits until every read has answered.
    void apri(std::optional<DatiArchivio::Sorgenti> sorgenti = std::nullopt) {
        dati = std::make_unique<DatiArchivio>(nullptr, sorgenti ? *sorgenti : sorgentiContate());
        dati->avvia();
        // Leaving inAttesa is all that is waited for; a test that needs delivered data must check
        // the state itself.
        ASSERT_TRUE(attendi([this] {
            const DatiPaginaArchivio &d = dati->dati();
            return d.statoCategorie != StatoLettura::inAttesa &&
                   d.statoListe != StatoLettura::inAttesa &&
                   d.statoDocumenti != StatoLettura::inAttesa &&
                   d.statoUtenti != StatoLettura::inAttesa;
        }));
    }

    // Runs the event loop for up to 5 seconds until the condition holds, and returns whether it
    // did.
    template <typename F> static bool attendi(F condizione) {
        return QTest::qWaitFor(condizione, 5000);
    }

    const DatiPaginaArchivio &d() const { return dati->dati(); }

    static QStringList id(const QList<DocumentiRecord> &docs) {
        QStringList out;
        for (const DocumentiRecord &r : docs)
            out << r.reference().id();
        return out;
    }
    static QStringList id(const QList<UsersRecord> &utenti) {
        QStringList out;
        for (const UsersRecord &r : utenti)
            out << r.reference().id();
        return out;
    }

    static inline const QString kUid = QStringLiteral("rspp1");

    // Declared before the database and the page data, so the clock is set before they are built
    // and released after they are gone.
    core::ScopedClock orologio{roma(2026, 5, 10, 10).toUTC()};
    TestDatabase database;
    std::shared_ptr<functions::FakeFunctionsClient> funzioni =
        std::make_shared<functions::FakeFunctionsClient>();
    std::shared_ptr<LettureContate> letture = std::make_shared<LettureContate>();
    std::unique_ptr<DatiArchivio> dati;
};

} // namespace orv::test
