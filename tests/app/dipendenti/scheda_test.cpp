/*
 * Opens an employee's card as the HR user of Acme and checks its header, its three tabs and how
 * they follow the database while the page is open. The tests write a document, wait for the page
 * to show it and then look at the widgets. The last two cover a record outside the user's
 * companies, once when it leaves them while on screen and once when it was never inside.
 */
#include "amministrazione/hr_gestione_utente_v2_widget.h"
#include "components/navigazione/menu_bottom.h"
#include "tessel_flow/theme/tessel_flow_theme.h"
#include "tests/app/dipendenti/scheda_dipendente_fixture.h"

using namespace orv;
using namespace orv::test;

namespace {

class SchedaTest : public SchedaDipendenteTest {};

// Each case changes one field of the same base record and looks at one header row. Number 0, a
// blank role and an empty e-mail all show a dash.
TEST_F(SchedaTest, IntestazioneSegueLeSueRegole) {
    struct Caso {
        const char *nome;
        QVariantMap campi;
        QString riga;
        QString atteso;
    } casi[] = {
        {"numero 0", {{"idUtente", 0}}, "testa_id", "—"},
        {"numero 12", {}, "testa_id", "12"},
        {"mansione QuadroHR",
         {{"livelloGestione", "QuadroHR"}},
         "testa_mansione",
         "Ufficio personale e amministrazione"},
        {"mansione di soli spazi", {{"livelloGestione", "   "}}, "testa_mansione", "—"},
        {"grado 5", {{"grado", 5}}, "testa_grado", "5 · Dipendente"},
        {"grado 3", {{"grado", 3}}, "testa_grado", "3 · Quadro"},
        {"senza e-mail", {{"email", ""}}, "testa_incarichi", "—"},
        {"incarichi dell'account", {{"email", "dora@acme.it"}}, "testa_incarichi", "RLS"},
        {"salta livello", {{"saltaGrado", true}}, "testa_salta", "Sì"},
    };
    scrivi(QStringLiteral("users/dora"), {{"azienda", "Acme"},
                                          {"grado", 4},
                                          {"email", "dora@acme.it"},
                                          {"figureEsterne", QStringList{"rls"}}});
    entra();
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        QVariantMap campi = {{"idUtente", 12},
                             {"azienda", "Acme"},
                             {"name", "Anna"},
                             {"email", "x@acme.it"},
                             {"grado", 1}};
        // Inserting the map replaces keys that already exist, so the case wins over the base:
        // "grado" 5 takes the place of 1.
        campi.insert(c.campi);
        scrivi(QStringLiteral("infoUtenti/caso"), campi);
        apriScheda(QStringLiteral("caso"));
        ASSERT_TRUE(compare(QStringLiteral("testa_persona")));
        EXPECT_TRUE(attendi([&] { return testo(c.riga) == c.atteso; }))
            << testo(c.riga).toStdString();
        // Leaves the card before the next case, so that the cards do not pile up on the stack.
        m_app->router()->pop();
    }
}

TEST_F(SchedaTest, LeSchedeRicostruisconoLAreaEIlRecordVivoArrivaAllIntestazione) {
    // Set before the sign-in; the button colours checked at the end of this test depend on it.
    m_pending.insert(QStringLiteral("totale"), 3);
    entra();
    apriScheda();
    ASSERT_TRUE(compare(QStringLiteral("area-credenziali")));
    EXPECT_EQ(testo(QStringLiteral("testa_nome")), QStringLiteral("Mario Rossi"));
    ASSERT_TRUE(compare(QStringLiteral("switch_operativo")));
    // A QPointer becomes null when its widget is destroyed. A plain pointer could compare equal to
    // a new panel created at the same address and fail the later check by chance.
    QPointer<QWidget> prima = trova(QStringLiteral("area-credenziali"));

    clicca(QStringLiteral("scheda_orari"));
    ASSERT_TRUE(compare(QStringLiteral("area-orari")));
    EXPECT_FALSE(trova(QStringLiteral("area-credenziali")));
    ASSERT_TRUE(compare(QStringLiteral("switch_orari")));
    clicca(QStringLiteral("scheda_abitudini"));
    ASSERT_TRUE(compare(QStringLiteral("area-abitudini")));
    EXPECT_EQ(testo(QStringLiteral("ultimo_accesso")),
              QStringLiteral("<b>Ultimo Accesso Utente: </b>n.a."));
    clicca(QStringLiteral("scheda_credenziali"));
    ASSERT_TRUE(compare(QStringLiteral("area-credenziali")));
    EXPECT_NE(trova(QStringLiteral("area-credenziali")), prima.data()) << "a new panel";

    // A change made elsewhere reaches the header without leaving the page.
    scrivi(QStringLiteral("infoUtenti/mario"), {{"idUtente", 12},
                                                {"azienda", "Acme"},
                                                {"name", "Mario"},
                                                {"surname", "Verdi"},
                                                {"email", "mario@acme.it"},
                                                {"grado", 2}});
    EXPECT_TRUE(attendi([&] { return testo(QStringLiteral("testa_nome")) == "Mario Verdi"; }));
    EXPECT_EQ(testo(QStringLiteral("testa_grado")), QStringLiteral("2 · Capo reparto"));

    // Three waiting requests: the card tints both buttons.
    const auto tema = TesselFlowTheme::of(paginaCorrente());
    // The tint follows data that may come late, so the first button is awaited before the second
    // is read.
    ASSERT_TRUE(attendi([&] {
        auto *b = trova<BottoneBarra>(QStringLiteral("bottone_menu"));
        return b && b->riempimento() == tema->redErrorV2();
    }));
    EXPECT_EQ(trova<BottoneBarra>(QStringLiteral("bottone_sinistra"))->riempimento(),
              tema->redErrorV2());
    salvaPng(QStringLiteral("scheda_dipendente"));
}

// The fixture's group holds Acme and Beta, so rewriting the company to "Zeta" takes the record out
// of the user's reach while its card is open. The open tab must lose its switch, and the header
// must return to its placeholder instead of showing the "Mario" that was just written.
TEST_F(SchedaTest, UnRecordCheEsceDalPerimetroSmetteDiEssereSeguito) {
    entra();
    apriScheda();
    clicca(QStringLiteral("scheda_orari"));
    ASSERT_TRUE(compare(QStringLiteral("switch_orari")));
    scrivi(QStringLiteral("infoUtenti/mario"),
           {{"idUtente", 12}, {"azienda", "Zeta"}, {"name", "Mario"}});
    ASSERT_TRUE(compare(QStringLiteral("account_non_trovato")));
    EXPECT_FALSE(trova(QStringLiteral("switch_orari")));
    EXPECT_TRUE(attendi([&] { return testo(QStringLiteral("testa_nome")) == "nome cognome"; }));
    clicca(QStringLiteral("scheda_credenziali"));
    EXPECT_TRUE(compare(QStringLiteral("record_non_valido")));
}

TEST_F(SchedaTest, UnRecordFuoriPerimetroAppareComeAssenteENonScriveNulla) {
    scrivi(QStringLiteral("infoUtenti/estraneo"),
           {{"idUtente", 7}, {"azienda", "Zeta"}, {"name", "Ugo"}, {"email", "ugo@zeta.it"}});
    // The account has the same number and company as the record, so a missing switch below comes
    // from the perimeter and not from a missing account.
    scrivi(QStringLiteral("users/ugo"), {{"numeroID", 7}, {"azienda", "Zeta"}, {"onOff", true}});
    entra();
    // By its path, as a link or a notification would open it.
    m_app->router()->pushNamed(
        QStringLiteral("HRGestioneUtenteV2"),
        {{QStringLiteral("infoUtentiHRGestDipendente"), QStringLiteral("estraneo")}});
    ASSERT_TRUE(attendiPagina(QStringLiteral("orv::HRGestioneUtenteV2Widget")));
    ASSERT_TRUE(compare(QStringLiteral("record_non_valido")));
    // The header shows the same placeholders as for no record, so neither the name "Ugo" nor the
    // company "Zeta" is revealed.
    EXPECT_EQ(testo(QStringLiteral("testa_nome")), QStringLiteral("nome cognome"));
    EXPECT_EQ(testo(QStringLiteral("testa_azienda")), QStringLiteral("—"));
    EXPECT_FALSE(trova(QStringLiteral("switch_operativo")));
    clicca(QStringLiteral("scheda_orari"));
    ASSERT_TRUE(compare(QStringLiteral("account_non_trovato")));
    EXPECT_FALSE(trova(QStringLiteral("switch_orari")));
    // An edit of the hours stamps this field, so its absence shows that opening the tabs wrote no
    // such edit to the account.
    EXPECT_FALSE(leggi(QStringLiteral("users/ugo")).contains("modificatoDaAmministrazione"));
}

} // namespace
