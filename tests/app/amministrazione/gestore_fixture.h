#pragma once

#include "backend/schema/util/firestore_util.h"
#include "tests/app/support/pagina_test.h"

#include <QJsonArray>
#include <QLabel>
#include <QTest>

#include <functional>

namespace orv::test {

// The platform operator's pages on the shared fixture, with fake server
// functions that write what the server would.
class GestoreTest : public PaginaTest {
public:
    bool attendi(const std::function<bool()> &cond) { return QTest::qWaitFor(cond, 5000); }

    // The register of companies (studios marked as such).
    void registro(const QStringList &aziende, const QStringList &studi = {}) {
        int i = 0;
        for (const QString &a : aziende)
            scrivi(QStringLiteral("aziendePubbliche/a%1").arg(i++), {{"azienda", a}});
        for (const QString &s : studi)
            scrivi(QStringLiteral("aziendePubbliche/s%1").arg(i++),
                   {{"azienda", s}, {"tipo", "studio"}});
    }
    // A company's settings document (its id from the name).
    void liste(const QString &azienda, QVariantMap campi = {}) {
        campi.insert(QStringLiteral("azienda"), azienda);
        scrivi(percorsoListe(azienda), campi);
    }
    static QString percorsoListe(const QString &azienda) {
        QString id = azienda;
        id.replace(QLatin1Char(' '), QLatin1Char('_'));
        return QStringLiteral("liste/") + id;
    }

    // The server functions of these pages. `m_incarichi` answers "elenca"
    // (refused when `m_elencaRifiutato`).
    void serverFinto() {
        rispondi(QStringLiteral("gestisciListe"), [this](const QJsonObject &a) {
            const QString azienda = a.value("azienda").toString();
            const QString op = a.value("operazione").toString();
            QVariantMap campi = a.toVariantMap();
            campi.remove(QStringLiteral("operazione"));
            if (op == QLatin1String("creaDocAzienda")) {
                campi.insert(QStringLiteral("aziendeGrup"), QVariantList{azienda});
                if (m_creaNelRegistro)
                    scriviDopo(QStringLiteral("aziendePubbliche/nuova-") + azienda,
                               {{"azienda", azienda}});
            }
            scriviDopo(percorsoListe(azienda), campi);
            return successo(QJsonObject{{"ok", true}}, m_ritardoListe);
        });
        rispondi(QStringLiteral("impostaFlagSibe"), [this](const QJsonObject &a) {
            scriviDopo(QStringLiteral("users/") + a.value("targetUid").toString(),
                       {{"puoUsareSibe", a.value("abilitato").toBool()}});
            return successo(QJsonObject{{"ok", true}}, m_ritardoFlag);
        });
        rispondi(QStringLiteral("assegnaCucina"), [this](const QJsonObject &a) {
            scriviDopo(QStringLiteral("cucineAziende/") + a.value("azienda").toString(),
                       {{"cucina", a.value("cucina").toString()}});
            return successo(QJsonObject{{"ok", true}});
        });
        rispondi(QStringLiteral("gestisciIncarichi"), [this](const QJsonObject &) {
            if (m_elencaRifiutato)
                return fallimento(QStringLiteral("permission-denied"), QStringLiteral("no"));
            return successo(QJsonObject{{"incarichi", m_incarichi}});
        });
    }
    // Merges fields into a document without waiting (as the server's write
    // that lands while the answer travels).
    void scriviDopo(const QString &path, const QVariantMap &campi) {
        static_cast<void>(
            m_db->set(db::DocumentReference(path), mapToFirestore(campi), db::SetOptions{true}));
    }

    // The administrator of Acme, signed in on the program.
    void entraGestore(const QString &email = QStringLiteral("gestore@orvanto.it")) {
        account(email, {{"azienda", "Acme"},
                        {"livelloGestione", "Amministratore"},
                        {"display_name", "Gestore"},
                        {"numeroID", 1},
                        {"privacy", true}});
        serverFinto();
        avvia();
        accedi(email);
    }
    void apri(const QString &rotta, const QMap<QString, QString> &parametri = {}) {
        m_app->router()->pushNamed(rotta, parametri);
        settle();
    }
    // The texts of the labels under a widget, in order.
    QStringList testi(const QString &nome) {
        QStringList out;
        if (QWidget *w = trova(nome)) {
            for (QLabel *l : w->findChildren<QLabel *>()) {
                if (l->isVisible())
                    out << l->text();
            }
        }
        return out;
    }
    bool mostraTesto(const QString &nome, const QString &testo) {
        return testi(nome).contains(testo);
    }

    QJsonArray m_incarichi;
    // Whether "creaDocAzienda" also lists the company in the register.
    bool m_creaNelRegistro = false;
    bool m_elencaRifiutato = false;
    std::chrono::milliseconds m_ritardoFlag{0};
    std::chrono::milliseconds m_ritardoListe{0};
};

} // namespace orv::test
