#pragma once

#include "backend/schema/info_utenti_record.h"
#include "tests/app/support/pagina_test.h"

#include <QAbstractButton>
#include <QHash>
#include <QLabel>
#include <QTest>

#include <functional>

namespace orv::test {

// Acme with its group (Acme, Beta) and the people of the employee pages:
// - the employee Mario Rossi (number 12, grade 1): "infoUtenti/mario" and
//   his account "users/mario";
// - managers and heads of Acme and Beta ("users/dora" grade 4, "users/luca"
//   grade 3, "users/carla" grade 2, "users/beppe" grade 3 of Beta);
// - the HR user of Acme and the platform administrator, one account each.
class SchedaDipendenteTest : public PaginaTest {
public:
    static inline const QString kHR = QStringLiteral("quadrohr@acme.it");
    static inline const QString kAdmin = QStringLiteral("admin@acme.it");

    void SetUp() override {
        PaginaTest::SetUp();
        scrivi(QStringLiteral("liste/acme"),
               {{"azienda", "Acme"}, {"aziendeGrup", QStringList{"Acme", "Beta"}}});
        scrivi(QStringLiteral("aziendePubbliche/acme"), {{"azienda", "Acme"}});
        scrivi(QStringLiteral("aziendePubbliche/beta"), {{"azienda", "Beta"}});
        scrivi(QStringLiteral("infoUtenti/mario"), {{"idUtente", 12},
                                                    {"azienda", "Acme"},
                                                    {"name", "Mario"},
                                                    {"surname", "Rossi"},
                                                    {"email", "mario@acme.it"},
                                                    {"grado", 1},
                                                    {"quadro", "Vecchio Capo"}});
        scrivi(QStringLiteral("users/mario"), {{"numeroID", 12},
                                               {"azienda", "Acme"},
                                               {"name", "Mario"},
                                               {"surname", "Rossi"},
                                               {"email", "mario@acme.it"},
                                               {"grado", 1},
                                               {"onOff", true},
                                               {"privacy", true}});
        persona(QStringLiteral("dora"), QStringLiteral("Acme"), 4, QStringLiteral("Dora"));
        persona(QStringLiteral("luca"), QStringLiteral("Acme"), 3, QStringLiteral("Luca"));
        persona(QStringLiteral("carla"), QStringLiteral("Acme"), 2, QStringLiteral("Carla"));
        persona(QStringLiteral("beppe"), QStringLiteral("Beta"), 3, QStringLiteral("Beppe"));
    }

    void persona(const QString &id, const QString &azienda, int grado, const QString &nome) {
        scrivi(QStringLiteral("users/") + id, {{"azienda", azienda},
                                               {"grado", grado},
                                               {"name", nome},
                                               {"surname", QStringLiteral("Bianchi")},
                                               {"lettera", nome.left(1)},
                                               {"email", id + QStringLiteral("@acme.it")}});
    }

    // Signs in the HR user of Acme (or the administrator); `comeProgramma`:
    // in the program's own window and start-up.
    void entra(bool amministratore = false, bool comeProgramma = false) {
        const QString email = amministratore ? kAdmin : kHR;
        account(email, {{"azienda", "Acme"},
                        {"livelloGestione", amministratore ? "Amministratore" : "QuadroHR"},
                        {"numeroID", 1},
                        {"privacy", true}});
        if (comeProgramma)
            avviaProgramma();
        else
            avvia();
        accedi(email);
    }

    InfoUtentiRecord record(const QString &id = QStringLiteral("mario")) {
        const auto r = esegui(InfoUtentiRecord::getDocumentOnce(
            db::DocumentReference(QStringLiteral("infoUtenti/") + id)));
        EXPECT_TRUE(r.ok());
        return r.value();
    }

    // Opens a route with the record handed over, as the app's own pages do.
    void apri(const QString &rotta, const QString &parametro, const InfoUtentiRecord &r,
              const QString &classe) {
        pile(); // the pages under it may be let go: their classes are noted first
        m_app->router()->pushNamed(rotta, {}, {{parametro, QVariant::fromValue(r)}});
        ASSERT_TRUE(attendiPagina(classe)) << paginaMostrata().toStdString();
    }
    void apriScheda(const QString &id = QStringLiteral("mario")) {
        apri(QStringLiteral("HRGestioneUtenteV2"), QStringLiteral("infoUtentiHRGestDipendente"),
             record(id), QStringLiteral("orv::HRGestioneUtenteV2Widget"));
    }
    void apriCredenziali(const QString &id = QStringLiteral("mario")) {
        apri(QStringLiteral("HRCredenzialiUtenteV2"), QStringLiteral("infoUtenteHRModCredenziali"),
             record(id), QStringLiteral("orv::HRCredenzialiUtenteV2Widget"));
    }

    bool attendi(const std::function<bool()> &cond) { return QTest::qWaitFor(cond, 5000); }
    bool compare(const QString &nome) {
        return attendi([&] { return trova(nome) != nullptr; });
    }
    // The text of a label, or the value a row shows.
    QString testo(const QString &nome);
    // Taps the edit icon of the row or box named `nome`.
    void modifica(const QString &nome);
    // Picks entry `indice` of the drop-down named `nome`.
    void scegliVoce(const QString &nome, int indice);
    // The classes of the routed pages, bottom first. A page let go under
    // two others counts as the page it was when last seen.
    QStringList pile() const;

private:
    mutable QHash<quint64, QString> m_classiViste;
};

} // namespace orv::test
