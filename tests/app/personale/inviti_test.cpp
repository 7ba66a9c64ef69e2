/*
 * Drives the invitation sheet from the staff page against a fake "gestisciInviti" endpoint,
 * checking both the text shown and the arguments sent. SetUp registers one handler that looks at
 * the fixture's fields each time it is called, so a test changes the server's behaviour midway by
 * assigning to them. Reads ("elenca") are answered from the per-company lists, with an optional
 * refusal or delay; other actions get the prepared answer. Lists and refusals for the first read
 * must be set before apriFoglio(), because opening the sheet already sends it.
 */
#include "amministrazione/inviti_dipendenti/inviti_dipendenti_sheet.h"
#include "tests/app/personale/personale_fixture.h"

#include "platform/ui/busy_button.h"

#include <QLabel>
#include <QJsonArray>
#include <QLineEdit>
#include <QPushButton>

using namespace orv;
using namespace orv::test;

namespace {

class InvitiTest : public PersonaleTest {
public:
    // The list the fake server gives for "elenca", by company.
    QHash<QString, QJsonArray> m_elenchi;
    // Delay of the "elenca" answer by company; a company with no entry is answered with a zero
    // delay.
    QHash<QString, std::chrono::milliseconds> m_ritardi;
    // While this holds a text, reads are refused with it; reset() lets the next read succeed.
    std::optional<QString> m_rifiutoLettura;
    // The answer to the next actions.
    Risposta m_esitoAzione = successo(QJsonObject{});

    void SetUp() override {
        PersonaleTest::SetUp();
        rispondi("gestisciInviti", [this](const QJsonObject &args) {
            // The action's answer does not touch m_elenchi, so a revoked or resent invitation
            // still comes back unchanged in the following read.
            if (args.value("azione").toString() != "elenca")
                return m_esitoAzione;
            // Tested before the list is looked up, so a test can fill m_elenchi at the start and
            // still see the failure first.
            if (m_rifiutoLettura)
                return fallimento("internal", *m_rifiutoLettura);
            const QString azienda = args.value("azienda").toString();
            return successo(QJsonObject{{"inviti", m_elenchi.value(azienda)}},
                            m_ritardi.value(azienda));
        });
    }
    InvitiDipendentiSheet *foglio() const {
        return trova<InvitiDipendentiSheet>("invitiDipendentiSheet");
    }
    // A failed ASSERT here leaves only this helper, not the test that called it.
    void apriFoglio(const QStringList &gruppo = {}) {
        apri("hr.inviti@acme.it", "Acme", gruppo);
        clicca("bottoneInviti");
        ASSERT_TRUE(attendi([this] { return foglio() != nullptr; }));
    }
    // Polls until the whole list matches, order included. The null check comes first because the
    // sheet may not exist yet on the early rounds.
    bool righe(const QStringList &attese) {
        return attendi([&] { return foglio() && foglio()->righe() == attese; });
    }
    QString testo(const QString &campo) const { return trova<QLineEdit>(campo)->text(); }
    // The blanks and the letter are there on purpose: the number field drops the "a" as it is
    // typed, while the blanks stay in the fields and are trimmed only in the arguments sent.
    void compila() {
        digita("campoEmailInvito", " nuovo@acme.it ");
        digita("campoNumeroID", "12a3");
        digita("campoNomeInvito", " Nino ");
        digita("campoCognomeInvito", "Neri");
    }
    QJsonObject ultima() const { return chiamate("gestisciInviti").last().args; }
};

TEST_F(InvitiTest, ElencoCreazioneAvvisoRifiutoEAzioniDiRiga) {
    m_elenchi["Acme"] = QJsonArray{
        QJsonObject{{"id", "i1"},
                    {"email", "a@acme.it"},
                    {"stato", "in_attesa"},
                    {"nome", "Ada"},
                    {"cognome", "Blu"},
                    {"numeroID", 4},
                    {"scadeIl", "2026-01-20T10:00:00Z"}},
        QJsonObject{{"id", "i2"}, {"email", "b@acme.it"}, {"stato", "revocato"}},
        QJsonObject{{"id", "i3"}, {"email", "c@acme.it"}, {"stato", "scaduto"}},
    };
    apriFoglio();
    // Three invitations go in and two rows come out, because "revocato" is not listed. Row 1 is
    // therefore i3, which the resend below relies on. Having no name, number or expiry, i3 shows
    // its email alone, ID 0 and 01/01.
    ASSERT_TRUE(righe({"Ada Blu — a@acme.it\nID 4 · in_attesa · scade 20/01",
                       "c@acme.it\nID 0 · scaduto · scade 01/01"}));
    salvaPng(QStringLiteral("personale_inviti_elenco"));

    compila();
    EXPECT_EQ(testo("campoNumeroID"), "123") << "digits only";
    clicca("bottoneInviaInvito");
    ASSERT_TRUE(attendi([this] { return foglio()->esito() == "Invito inviato"; }));
    // Call 0 is the read made on opening, so the creation is call 1.
    const QJsonObject crea = chiamate("gestisciInviti").at(1).args;
    EXPECT_EQ(crea, (QJsonObject{{"azione", "crea"},
                                 {"azienda", "Acme"},
                                 {"email", "nuovo@acme.it"},
                                 {"numeroID", 123},
                                 {"nome", "Nino"},
                                 {"cognome", "Neri"}}));
    // A plain success empties the form; the two cases below keep it.
    EXPECT_TRUE(testo("campoEmailInvito").isEmpty());
    EXPECT_TRUE(testo("campoCognomeInvito").isEmpty());

    m_esitoAzione = successo(QJsonObject{{"warningNumeroID", true}});
    compila();
    clicca("bottoneInviaInvito");
    ASSERT_TRUE(attendi([this] {
        return foglio()->esito() ==
               "Invito inviato — ATTENZIONE: il numero ID è già usato in questa azienda";
    }));
    // With the duplicate-number warning the invitation counts as sent, yet the typed text stays,
    // blanks included.
    EXPECT_EQ(testo("campoEmailInvito"), " nuovo@acme.it ");

    // The form is still filled from the warning step, so this press needs no new compila().
    m_esitoAzione = fallimento("permission-denied", "Email già invitata");
    clicca("bottoneInviaInvito");
    ASSERT_TRUE(attendi([this] { return foglio()->esito() == "Email già invitata"; }));
    EXPECT_EQ(testo("campoNomeInvito"), " Nino ");

    m_esitoAzione = successo(QJsonObject{});
    // The row button must exist and be enabled before the click, or the press would do nothing and
    // the wait below would run out.
    ASSERT_TRUE(attendi([this] { return trova("reinvia_1") && trova("reinvia_1")->isEnabled(); }));
    clicca("reinvia_1");
    ASSERT_TRUE(attendi([this] { return foglio()->esito() == "Invito reinviato"; }));
    EXPECT_EQ(ultima().value("azione"), "elenca") << "the list is read again";
    // The last call is the new read, so the action itself is the one before it, at size() - 2.
    const QList<Chiamata> tutte = chiamate("gestisciInviti");
    EXPECT_EQ(tutte.at(tutte.size() - 2).args,
              (QJsonObject{{"azione", "reinvia"}, {"azienda", "Acme"}, {"idInvito", "i3"}}));
    ASSERT_TRUE(attendi([this] { return trova("revoca_0") && trova("revoca_0")->isEnabled(); }));
    clicca("revoca_0");
    ASSERT_TRUE(attendi([this] { return foglio()->esito() == "Invito revocato"; }));
    const QList<Chiamata> dopo = chiamate("gestisciInviti");
    EXPECT_EQ(dopo.at(dopo.size() - 2).args,
              (QJsonObject{{"azione", "revoca"}, {"azienda", "Acme"}, {"idInvito", "i1"}}));
}

// The pressed button turns busy while its call runs: a second press sends
// nothing, and the label comes back with the answer.
TEST_F(InvitiTest, InvioOccupatoFinoAllaRisposta) {
    apriFoglio();
    compila();
    // Must be set before the click, since the handler picks its answer when the call arrives. The
    // delay leaves time to look at the busy state.
    m_esitoAzione = successo(QJsonObject{}, std::chrono::milliseconds(500));
    clicca("bottoneInviaInvito");
    // The same pointer is used again after the answer, so the sheet has to keep this button rather
    // than make a new one.
    auto *invia = trova<QPushButton>("bottoneInviaInvito");
    ASSERT_TRUE(invia);
    EXPECT_TRUE(ui::isButtonBusy(invia));
    EXPECT_TRUE(invia->text().isEmpty());
    salvaPng(QStringLiteral("personale_inviti_invio_in_corso"));
    clicca("bottoneInviaInvito");
    ASSERT_TRUE(attendi([this] { return foglio()->esito() == "Invito inviato"; }));
    EXPECT_FALSE(ui::isButtonBusy(invia));
    EXPECT_EQ(invia->text(), "Invia invito");
    EXPECT_TRUE(invia->isEnabled());
    // Reads are recorded under the same endpoint name, so only the "crea" calls are counted; each
    // comparison adds 1 or 0.
    int create = 0;
    for (const Chiamata &c : chiamate("gestisciInviti"))
        create += c.args.value("azione").toString() == "crea";
    EXPECT_EQ(create, 1);
}

TEST_F(InvitiTest, LetturaFallitaERiprova) {
    m_rifiutoLettura = QStringLiteral("Servizio non disponibile");
    m_elenchi["Acme"] =
        QJsonArray{QJsonObject{{"id", "i1"}, {"email", "a@acme.it"}, {"stato", "x"}}};
    apriFoglio();
    ASSERT_TRUE(attendi([this] { return trova("erroreInviti"); }));
    EXPECT_EQ(trova<QLabel>("erroreInviti")->text(),
              "Impossibile leggere gli inviti: Servizio non disponibile");
    salvaPng(QStringLiteral("inviti_riprova"));
    m_rifiutoLettura.reset();
    clicca("riprovaInviti");
    // The state "x" is shown as received: a state the sheet does not know neither hides the row
    // nor fails the read.
    ASSERT_TRUE(righe({"a@acme.it\nID 0 · x · scade 01/01"}));
    EXPECT_FALSE(trova("erroreInviti"));
}

// The read of the first company is slower than the read of the one chosen
// after it: its late answer changes nothing.
TEST_F(InvitiTest, LetturaPiuVecchiaScartata) {
    m_elenchi["Acme"] =
        QJsonArray{QJsonObject{{"id", "a"}, {"email", "a@acme.it"}, {"stato", "s"}}};
    m_elenchi["Beta"] =
        QJsonArray{QJsonObject{{"id", "b"}, {"email", "b@beta.it"}, {"stato", "s"}}};
    m_ritardi["Acme"] = std::chrono::milliseconds(3000);
    // Acme, the user's own company, comes first in the drop-down and Beta second, hence option 1
    // below.
    apriFoglio({"Beta"});
    // Seeing the loading sign proves that Acme's read is still open when the company changes;
    // otherwise there would be no late answer to drop.
    ASSERT_TRUE(attendi([this] { return trova("caricamentoInviti"); }));
    scegli("dropdownAziendaInvito", 1);
    ASSERT_TRUE(righe({"b@beta.it\nID 0 · s · scade 01/01"}));
    EXPECT_EQ(foglio()->azienda(), "Beta");
    // 3100 ms passes Acme's 3000 ms delay, and the short wait runs the event loop so that the late
    // answer can be delivered. Without both, the check below could pass before that answer
    // arrived.
    m_clock.advance(std::chrono::milliseconds(3100));
    QTest::qWait(50);
    EXPECT_EQ(foglio()->righe(), QStringList{"b@beta.it\nID 0 · s · scade 01/01"});
}

} // namespace
