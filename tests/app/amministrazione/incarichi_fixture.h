/*
 * Gives the assignment tests a small server held in memory, a signed-in HR user and helpers that
 * read what the page shows. Page requests reach the fake, which reads and changes the fixture's
 * own arrays, so a write made through the page shows up in its next list. Tests may fill those
 * arrays or set the refusal flags at any time, because the fake looks at them on each call. A test
 * signs in with entraHR before it opens the page with apriIncarichi.
 */
#pragma once

#include "tests/app/amministrazione/gestore_fixture.h"

#include <QJsonArray>

namespace orv::test {

// The assignments page on the shared fixture: a fake "gestisciIncarichi"
// keeps the assignments in memory and answers its six actions.
class IncarichiTest : public GestoreTest {
public:
    // Answers in a fixed order: the two reads first, then the general refusal, then the creation,
    // and last the actions that need an existing assignment. An unknown id falls out of the loop
    // and ends as "not-found".
    void serverIncarichi() {
        rispondi(QStringLiteral("gestisciIncarichi"), [this](const QJsonObject &a) {
            const QString azione = a.value("azione").toString();
            if (azione == QLatin1String("elenca"))
                return successo(QJsonObject{{"incarichi", m_incarichi}});
            if (azione == QLatin1String("candidati")) {
                if (m_candidatiRifiutato)
                    return fallimento(QString(), QString());
                return successo(QJsonObject{{"candidati", m_candidati}, {"studi", m_studi}});
            }
            // Placed after the reads, so with this flag set the page still loads and only its
            // writes fail.
            if (m_scritturaRifiutata)
                return fallimento(QStringLiteral("permission-denied"),
                                  QStringLiteral("non ammesso"));
            if (azione == QLatin1String("crea")) {
                // The presence of the key decides, not its value: an "email" sent empty would
                // still count as an invitation.
                const bool invito = a.contains("email");
                // One request makes one assignment for each role, so two roles add two entries
                // that share person, companies and dates.
                for (const QJsonValue &f : a.value("figure").toArray()) {
                    // The id comes from the size before the append: with three entries stored, the
                    // next two are n3 and n4. Entries are never removed here, not even by a
                    // revocation, so generated ids do not repeat.
                    QJsonObject nuovo{{"incaricoId", QStringLiteral("n%1").arg(m_incarichi.size())},
                                      {"uid", a.value("uid").toString()},
                                      {"invitoDaAccettare", invito},
                                      {"figura", f.toString()},
                                      {"aziende", a.value("aziende")},
                                      {"dal", a.value("dal")},
                                      {"stato", "attivo"},
                                      {"nome", a.value("nome").toString(QStringLiteral("Interno"))},
                                      {"email", a.value("email")}};
                    // An empty end date is left out rather than stored empty, so an assignment
                    // without an end has no "al" key; the signing day below follows the same rule.
                    if (!a.value("al").toString().isEmpty())
                        nuovo.insert("al", a.value("al"));
                    if (!a.value("nominaIl").toString().isEmpty())
                        nuovo.insert("nominaIl", a.value("nominaIl"));
                    m_incarichi.append(nuovo);
                }
                return successo(QJsonObject{{"invito", invito}, {"emailInviata", invito}});
            }
            for (int i = 0; i < m_incarichi.size(); ++i) {
                QJsonObject voce = m_incarichi[i].toObject();
                if (voce.value("incaricoId") != a.value("incaricoId"))
                    continue;
                if (azione == QLatin1String("proroga"))
                    voce.insert("al", a.value("al"));
                else if (azione == QLatin1String("nomina")) {
                    // Recording the signing day also makes the assignment active, whatever state
                    // it was in.
                    voce.insert("nominaIl", a.value("nominaIl"));
                    voce.insert("stato", "attivo");
                } else if (azione == QLatin1String("revoca")) {
                    // A revocation may cover only some companies. With Gamma, Acme and Beta stored
                    // and Acme and Beta revoked, Gamma remains and the state is unchanged; the
                    // state and the reason are written only when no company is left.
                    QJsonArray restano;
                    for (const QJsonValue &az : voce.value("aziende").toArray())
                        if (!a.value("aziende").toArray().contains(az))
                            restano.append(az);
                    voce.insert("aziende", restano);
                    if (restano.isEmpty()) {
                        voce.insert("stato", "revocato");
                        voce.insert("motivo", a.value("motivo"));
                    }
                }
                // toObject() gave a copy, so the changed entry must be put back into the array or
                // the next "elenca" would not show it.
                m_incarichi[i] = voce;
                return successo(QJsonObject{});
            }
            return fallimento(QStringLiteral("not-found"), QStringLiteral("incarico sconosciuto"));
        });
    }

    // The HR office of Acme, whose group holds Acme, Beta, Gamma and a firm's name.
    void entraHR() {
        // The seeding comes before avvia and accedi, so that the program finds its data and the
        // fake's answers at its first requests. m_studi is set here, so a value given by a test
        // before this call is lost.
        registro({"Acme", "Beta", "Gamma", "Studio Rossi"});
        liste("Acme", {{"aziendeGrup", QStringList{"Acme", "Beta", "Gamma", "Studio Rossi"}}});
        m_studi = QJsonArray{"Studio Rossi"};
        account(QStringLiteral("hr@acme.it"), {{"azienda", "Acme"},
                                               {"livelloGestione", "QuadroHR"},
                                               {"display_name", "Ufficio HR"},
                                               {"numeroID", 2},
                                               {"privacy", true}});
        serverFinto();
        serverIncarichi();
        avvia();
        accedi(QStringLiteral("hr@acme.it"));
    }
    // Ends on either outcome, the panel or the loading error, so a test of a failed load can use
    // it too.
    void apriIncarichi() {
        apri(QStringLiteral("GestioneIncarichi"));
        ASSERT_TRUE(attendi([this] {
            return trova(QStringLiteral("pannello_incarichi")) ||
                   trova(QStringLiteral("errore_caricamento"));
        }));
        settle();
    }
    // Builds an entry in the form the fake stores. The id, state, role and companies always
    // replace those in `altro`, while uid, start date and name are filled in only if absent. A uid
    // given as an empty string stays empty, as an invitation not yet accepted needs.
    static QJsonObject incarico(const QString &id, const QString &stato, const QString &figura,
                                const QStringList &aziende, QJsonObject altro = {}) {
        altro.insert("incaricoId", id);
        altro.insert("uid", altro.value("uid").toString(QStringLiteral("u-") + id));
        altro.insert("stato", stato);
        altro.insert("figura", figura);
        altro.insert("aziende", QJsonArray::fromStringList(aziende));
        altro.insert("dal", altro.value("dal").toString(QStringLiteral("2025-06-01")));
        altro.insert("nome", altro.value("nome").toString(QStringLiteral("Persona ") + id));
        return altro;
    }
    // The names of the visible widgets under `dentro` whose name starts with `prefisso`.
    QStringList nomi(const QString &dentro, const QString &prefisso) {
        QStringList out;
        if (QWidget *w = trova(dentro)) {
            for (QWidget *c : w->findChildren<QWidget *>()) {
                if (c->objectName().startsWith(prefisso) && c->isVisible())
                    out << c->objectName();
            }
        }
        return out;
    }
    // A label gives its own text; another widget gives the texts of its visible, non-empty labels
    // joined by '|', so that a test can split a list into rows. A missing widget gives an empty
    // string.
    QString testoDi(const QString &nome) {
        QWidget *w = trova(nome);
        if (auto *l = qobject_cast<QLabel *>(w))
            return l->text();
        QStringList t;
        if (w)
            for (QLabel *l : w->findChildren<QLabel *>())
                if (l->isVisible() && !l->text().isEmpty())
                    t << l->text();
        return t.join(QLatin1Char('|'));
    }

    QJsonArray m_candidati;
    QJsonArray m_studi;
    // Refuses only "candidati"; "elenca" still answers.
    bool m_candidatiRifiutato = false;
    // Refuses every action other than the two reads, and leaves the stored assignments untouched.
    bool m_scritturaRifiutata = false;
};

} // namespace orv::test
