/*
 * Drives the company profile page through the running program, from the login form to an applied
 * proposal. Documents, fake server functions and the HR account are set up before the program
 * starts, because the page reads them once the user has signed in. After that each click is
 * followed by a wait on a visible widget or text, since server answers and document writes arrive
 * through the event loop. An ASSERT on a wait stops the test there, so later clicks do not act on
 * widgets that never appeared.
 */
#include "tests/app/profilo_azienda/profilo_fixture.h"

using namespace orv;
using namespace orv::test;

namespace {

class PercorsoProfiloTest : public ProfiloAziendaTest {};

// The real start-up: an HR user signs in on the login page, opens "Profilo
// azienda" from the side column, picks an ATECO code and applies the
// assistant's proposal.
TEST_F(PercorsoProfiloTest, DalLoginAllaPropostaApplicata) {
    catalogo();
    listeAcme();
    lavoratore(QStringLiteral("w1"), QStringLiteral("Bianchi"));
    lavoratore(QStringLiteral("w2"), QStringLiteral("Verdi"));
    attestato(QStringLiteral("a1"), QStringLiteral("w1"), QStringLiteral("base"));
    serverListe();
    rispondi(QStringLiteral("proponiProfiloAzienda"), [this](const QJsonObject &) {
        // The zero timer writes the proposal on a later turn of the event loop, after the answer
        // has been returned, so the page has to cope with the answer coming first.
        QTimer::singleShot(0, [this] {
            proposta({QVariantMap{{"id", "v1"},
                                  {"campo", "gruppoTariffaInail"},
                                  {"valore", "0700"},
                                  {"valoreEtichetta", "Uffici e altre attività"},
                                  {"dettaglio", "0722"}}});
        });
        return successo(QJsonObject{{"stato", "aperta"}, {"voci", 1}, {"costoUsd", 0.5}});
    });
    hr();
    avviaProgramma(1280);
    accediDalLogin(QStringLiteral("hr@acme.it"));
    ASSERT_TRUE(attendi([this] { return trova(QStringLiteral("nav_profiloAzienda")) != nullptr; }));
    clicca(QStringLiteral("nav_profiloAzienda"));
    ASSERT_TRUE(attendiPagina(QString::fromLatin1(kPagina))) << paginaMostrata().toStdString();
    ASSERT_TRUE(pannelloPronto());
    EXPECT_EQ(mostrato(QStringLiteral("azienda_scelta")), QStringLiteral("Acme"));
    EXPECT_TRUE(trova(QStringLiteral("datore_scelta"))) << "HR of the own company chooses";

    clicca(QStringLiteral("ateco_modifica"));
    ASSERT_TRUE(attendi([this] { return trova(QStringLiteral("ateco_cerca")); }));
    digita(QStringLiteral("ateco_cerca"), QStringLiteral("software"));
    ASSERT_TRUE(attendi([this] { return trova(QStringLiteral("autocomplete_option_3")); }));
    // The entry is picked by position: if the results for "software" change order, another code is
    // saved and the checks below fail.
    clicca(QStringLiteral("autocomplete_option_3"));
    ASSERT_TRUE(attendi([this] {
        return testo(QStringLiteral("ateco_testo")) ==
               QStringLiteral("58.29.00 · Edizione di altri software");
    })) << testo(QStringLiteral("ateco_testo")).toStdString();
    EXPECT_FALSE(trova(QStringLiteral("ateco_cerca")));
    // Taken before the proposal is applied, because that decision also goes through
    // "gestisciListe" and would make the count 2.
    const QList<Chiamata> modifiche = chiamate(QStringLiteral("gestisciListe"));
    ASSERT_EQ(modifiche.size(), 1);
    EXPECT_EQ(modifiche.first().args,
              (QJsonObject{{"operazione", "aggiornaAzienda"},
                           {"azienda", "Acme"},
                           {"ateco", "58.29.00"},
                           {"atecoDescrizione", "Edizione di altri software"}}));

    clicca(QStringLiteral("chiedi_sibe"));
    ASSERT_TRUE(attendi([this] { return trova(QStringLiteral("dialog_confirm")); }));
    clicca(QStringLiteral("dialog_confirm"));
    ASSERT_TRUE(attendi([this] { return !messaggio().isEmpty(); }));
    EXPECT_EQ(messaggio(), QStringLiteral("Sibe propone 1 voce (0,50 $): rivedile qui sotto"));
    ASSERT_TRUE(attendi([this] { return trova(QStringLiteral("voce_applica_v1")); }));
    EXPECT_EQ(testo(QStringLiteral("proposta_titolo")), QStringLiteral("1 voce proposta da Sibe"));
    salvaPng(QStringLiteral("percorso_profilo_azienda"));

    clicca(QStringLiteral("voce_applica_v1"));
    // Waiting for a non-empty message would not do here, as the one about the proposed item may
    // still be showing.
    ASSERT_TRUE(attendi([this] { return messaggio().startsWith(QStringLiteral("Applicata: ")); }))
        << messaggio().toStdString();
    EXPECT_EQ(messaggio(), QStringLiteral("Applicata: Gruppo di tariffa INAIL = 0700 · Uffici e "
                                          "altre attività (voce 0722)"));
    // The title follows the proposal document, which the fake server marks "applicata" after its
    // answer, so it can lag behind the message.
    ASSERT_TRUE(attendi([this] {
        return testo(QStringLiteral("proposta_titolo")) ==
               QStringLiteral("Tutte le voci sono state decise (1 applicate)");
    }));
}

} // namespace
