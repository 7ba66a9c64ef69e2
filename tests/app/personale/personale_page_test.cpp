/*
 * Opens the staff page as different accounts and checks what the user would see: people in order,
 * role lines, filters, search results and the invitations sheet. A test writes its data and sets
 * any canned server answer or query check before it opens the page, so the first reads already
 * meet them. The page fills asynchronously, so the tests wait with mostra or attendi before they
 * look at a card. The search delay runs on m_clock, which the tests move by hand, while
 * QTest::qWait only lets pending events run.
 */
#include "tests/app/personale/personale_fixture.h"

#include "app_state/app_state.h"
#include "backend/schema/info_utenti_record.h"
#include "platform/core/clock.h"

#include <QImage>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>

using namespace orv;
using namespace orv::test;

namespace {

// Takes the date from core::clock(), the clock the test also uses to build the expected badge, so
// both name the same day whenever the test runs. The text form is the stored one: tra(10) on
// 2024-01-25 gives "2024-02-04".
QString tra(int giorni) {
    return core::clock().today().addDays(giorni).toString(QStringLiteral("yyyy-MM-dd"));
}

// One company: no company drop-down; roles and the expiry badge under the
// person; a tap opens the employee card with the record.
TEST_F(PersonaleTest, UnaAziendaConRuoliEScheda) {
    persona("anna", "Acme", 2, "Anna", "Rossi");
    // The e-mail has outer spaces and mixed case, and Bruno's roles must still reach his card. The
    // four fields after it feed the long subtitle checked below.
    persona("bruno", "Acme", 1, "Bruno", "Verdi",
            {{"email", " Bruno@Persone.IT "},
             {"grado", 1},
             {"saltaGrado", true},
             {"superiore", "Carla Neri"},
             {"quadro", "Dario Blu"}});
    // Zeta belongs to a company outside the user's perimeter, so she must be missing from the
    // lists expected below.
    persona("zeta", "Altra", 3, "Zeta", "Fuori");
    // isRspp is true but figureEsterne names only the doctor: the card must show the doctor's line
    // alone, so the flag by itself adds no RSPP line.
    ruoli("bruno", "Acme",
          {{"figureEsterne", QStringList{"medico"}},
           {"isRspp", true},
           {"aziendeSeguiteMedico", QStringList{"Acme", "Beta"}},
           {"incaricoAl", tra(10)}});
    ruoli("anna", "Acme", {{"datoreDi", "Acme"}});
    apri("hr.uno@acme.it", "Acme");
    // The names are in the order expected on the page: Bruno has number 1 and Anna number 2, so he
    // comes first.
    ASSERT_TRUE(mostra({"Bruno Verdi", "Anna Rossi"}));
    EXPECT_FALSE(trova("personale_azienda"));
    EXPECT_TRUE(trova("personale_ordina"));
    // Role lines can arrive after the names, so wait for Bruno's before reading his card;
    // otherwise the checks below could meet an empty list.
    ASSERT_TRUE(attendi([this] { return card("Bruno Verdi")->righe().size() == 1; }));
    HRdipendenteV2Widget *bruno = card("Bruno Verdi");
    EXPECT_EQ(bruno->righe(), QStringList{"Medico competente · Acme, Beta"});
    // The expiry is stored as yyyy-MM-dd but shown as dd/MM/yyyy.
    EXPECT_EQ(bruno->avviso(), QStringLiteral("scade il ") +
                                   core::clock().today().addDays(10).toString("dd/MM/yyyy"));
    EXPECT_EQ(bruno->sottotitolo(),
              QStringLiteral("ID 1 · Acme · Dipendente · Capo reparto: Carla Neri · Quadro: Dario "
                             "Blu · salta il capo reparto"));
    EXPECT_EQ(card("Anna Rossi")->righe(), QStringList{"Datore di lavoro · Acme"});
    EXPECT_TRUE(card("Anna Rossi")->avviso().isEmpty());
    salvaPng(QStringLiteral("personale_una_azienda"));
    // The Home icon is drawn dark on its light button.
    {
        QWidget *home = trova("bottone_home");
        ASSERT_TRUE(home);
        int coperti = 0, scuri = 0;
        for (QLabel *l : home->findChildren<QLabel *>()) {
            // An icon may be drawn on a label's pixmap; a label without one gives an empty image,
            // and its loops do nothing.
            const QImage icona = l->pixmap().toImage();
            for (int y = 0; y < icona.height(); ++y)
                for (int x = 0; x < icona.width(); ++x) {
                    const QColor c = icona.pixelColor(x, y);
                    // Mostly transparent pixels are background or soft edges and would blur the
                    // count, so only pixels at least half opaque are measured.
                    if (c.alpha() < 128)
                        continue;
                    ++coperti;
                    // The comparison adds 1 for a dark pixel and 0 otherwise.
                    scuri += c.lightness() < 96;
                }
        }
        ASSERT_GT(coperti, 0);
        // More than half of the covered pixels must be dark: with 300 covered, 151 dark ones pass
        // and 150 fail.
        EXPECT_GT(scuri * 2, coperti) << scuri << " of " << coperti;
    }

    // The role filter: the employer is not an outside role.
    ASSERT_TRUE(trova("personale_incarico"));
    // Entry 0 is the unfiltered list, entry 1 keeps Bruno the doctor and entry 2 keeps Anna the
    // employer.
    scegli("personale_incarico", 1);
    ASSERT_TRUE(mostra({"Bruno Verdi"}));
    scegli("personale_incarico", 2);
    ASSERT_TRUE(mostra({"Anna Rossi"}));
    // Alphabetical order gives Anna then Bruno, the reverse of the order by number, so the list
    // below proves that the sort took effect. The filter goes back to entry 0 to bring both people
    // in.
    scegli("personale_ordina", 1);
    scegli("personale_incarico", 0);
    ASSERT_TRUE(mostra({"Anna Rossi", "Bruno Verdi"}));

    // The tap must open Bruno, as the id in the query parameters confirms.
    clicca("dipendente_1");
    ASSERT_TRUE(attendi(
        [this] { return m_app->router()->currentPage()->route().name == "HRGestioneUtenteV2"; }));
    const RouterState &stato = m_app->router()->currentPage()->routerState();
    EXPECT_EQ(stato.queryParameters.value("infoUtentiHRGestDipendente"), QStringLiteral("bruno"));
    const QVariant extra = stato.extra.value("infoUtentiHRGestDipendente");
    // constData() gives an untyped pointer, so the type has to be proved before the cast below.
    // ASSERT stops the test here if the page received anything else.
    ASSERT_EQ(extra.metaType(), QMetaType::fromType<InfoUtentiRecord>());
    EXPECT_EQ(static_cast<const InfoUtentiRecord *>(extra.constData())->reference().path(),
              QStringLiteral("infoUtenti/bruno"));
}

// Several companies: the drop-down offers every company after "Tutte le
// aziende"; a selection that leaves the choices is kept and comes back.
TEST_F(PersonaleTest, PiuAziendeSelezioneCheEsceETorna) {
    persona("anna", "Acme", 2, "Anna", "Rossi");
    persona("elio", "Beta", 5, "Elio", "Gialli");
    // The last argument lists further companies besides the user's own, which makes two choices
    // and so brings up the drop-down.
    apri("hr.due@acme.it", "Acme", {"Beta"});
    ASSERT_TRUE(mostra({"Anna Rossi", "Elio Gialli"}));
    EXPECT_FALSE(trova("personale_incarico")) << "nobody holds a role";
    EXPECT_EQ(opzioni("personale_azienda"), (QStringList{"Tutte le aziende", "Acme", "Beta"}));
    EXPECT_EQ(mostrato("personale_azienda"), "Tutte le aziende");
    // Entry 0 is "Tutte le aziende" and entry 1 is Acme, so 2 selects Beta.
    scegli("personale_azienda", 2);
    ASSERT_TRUE(mostra({"Elio Gialli"}));

    // Beta's only person moves away: Beta leaves the choices, the list shows all.
    persona("elio", "Acme", 5, "Elio", "Gialli");
    ASSERT_TRUE(mostra({"Anna Rossi", "Elio Gialli"}));
    EXPECT_FALSE(trova("personale_azienda"));
    // Nothing is selected again here: if Beta is shown below, it can only be the selection made
    // before Elio moved.
    persona("elio", "Beta", 5, "Elio", "Gialli");
    ASSERT_TRUE(mostra({"Elio Gialli"}));
    EXPECT_EQ(mostrato("personale_azienda"), "Beta");
}

// The administrator sees every record and the roles of every account.
TEST_F(PersonaleTest, AmministratoreVedeTutto) {
    persona("anna", "Acme", 2, "Anna", "Rossi");
    persona("zeta", "Lontana", 1, "Zeta", "Fuori");
    // The roles are stored under "Altrove" although Zeta works for "Lontana". They must show all
    // the same, because the administrator's reading of roles is not narrowed by company.
    ruoli("zeta", "Altrove",
          {{"figureEsterne", QStringList{"rspp"}},
           {"isRspp", true},
           {"aziendeGestiteRspp", QStringList{"Lontana"}}});
    // Five register entries give three choices: " Beta " is trimmed, "TUTTE" and the blank name
    // are dropped, and both Betas stay. The result is sorted, so Acme, written fourth, comes
    // first.
    scrivi("aziendePubbliche/a", {{"azienda", " Beta "}});
    scrivi("aziendePubbliche/b", {{"azienda", "TUTTE"}});
    scrivi("aziendePubbliche/c", {{"azienda", "Beta"}});
    scrivi("aziendePubbliche/d", {{"azienda", "Acme"}});
    scrivi("aziendePubbliche/e", {{"azienda", "  "}});
    rispondi("gestisciInviti", [](const QJsonObject &) {
        return successo(QJsonObject{{"inviti", QJsonArray{}}});
    });
    apri("admin.tutto@acme.it", "Acme", {}, "Amministratore");
    ASSERT_TRUE(mostra({"Anna Rossi", "Zeta Fuori"}));
    ASSERT_TRUE(attendi([this] { return !card("Zeta Fuori")->righe().isEmpty(); }));
    EXPECT_EQ(card("Zeta Fuori")->righe(), QStringList{"RSPP · Lontana"});

    // The administrator invites for the register's companies, repeats kept.
    clicca("bottoneInviti");
    EXPECT_EQ(opzioni("dropdownAziendaInvito"), (QStringList{"Acme", "Beta", "Beta"}));
}

// Roles are read for the first 15 companies of the perimeter only.
TEST_F(PersonaleTest, SedicesimaAziendaSenzaRuoli) {
    QStringList gruppo;
    // Builds A02 to A16, padded to two digits. With the user's own A01 this makes 16 companies, so
    // A15 is the last one whose roles are read and A16 the first one left out.
    for (int i = 2; i <= 16; ++i)
        gruppo << QStringLiteral("A%1").arg(i, 2, 10, QLatin1Char('0'));
    for (const QString &a : {QStringLiteral("A15"), QStringLiteral("A16")}) {
        const QString id = a.toLower();
        persona(id, a, 1, "Persona", a);
        ruoli(id, a, {{"datoreDi", a}});
    }
    apri("hr.sedici@a01.it", "A01", gruppo);
    ASSERT_TRUE(mostra({"Persona A15", "Persona A16"})) << nomi().join(",").toStdString();
    // Wait for A15's roles before looking at A16: earlier, an empty A16 could simply mean that no
    // roles had arrived yet.
    ASSERT_TRUE(attendi([this] { return !card("Persona A15")->righe().isEmpty(); }));
    EXPECT_TRUE(card("Persona A16")->righe().isEmpty());
}

// The search runs 150 ms after the last keystroke; numbers above 0 put their
// person first; autocomplete with Enter; the clear button.
TEST_F(PersonaleTest, RicercaAutocompletamentoEPulisci) {
    persona("anna", "Acme", 2, "Anna", "Rossi");
    persona("bruno", "Acme", 7, "Bruno", "Rossini");
    persona("carla", "Acme", 3, "Carla", "Verdi");
    persona("dino", "Acme", 4, "Dino", "Bianchi");
    apri("hr.cerca@acme.it", "Acme");
    // The order follows the numbers 2, 3, 4 and 7, which puts Bruno last although he was written
    // second.
    ASSERT_TRUE(mostra({"Anna Rossi", "Carla Verdi", "Dino Bianchi", "Bruno Rossini"}));

    digita("cercaPersonale", "rossi");
    // 140 ms is just short of the 150 ms delay. The wait after it lets events run, so a search
    // started too early would show up in the count.
    m_clock.advance(std::chrono::milliseconds(140));
    QTest::qWait(20);
    EXPECT_EQ(nomi().size(), 4) << "not yet";
    // 140 + 20 = 160 ms, past the delay, so the search must now run.
    m_clock.advance(std::chrono::milliseconds(20));
    ASSERT_TRUE(mostra({"Anna Rossi", "Bruno Rossini"}));
    EXPECT_TRUE(FFAppState::instance().ricercaAttiva);
    salvaPng(QStringLiteral("personale_ricerca"));

    digita("cercaPersonale", "3");
    m_clock.advance(std::chrono::milliseconds(2100));
    ASSERT_TRUE(mostra({"Carla Verdi"}));
    // Neither is above 0, so they are not taken as a person's number. "-3" in particular must not
    // find Carla, who has number 3.
    for (const QString &testo : {QStringLiteral("0"), QStringLiteral("-3")}) {
        digita("cercaPersonale", testo);
        m_clock.advance(std::chrono::milliseconds(2100));
        ASSERT_TRUE(mostra({})) << testo.toStdString();
    }

    // The clock is not moved here: suggestions follow the typing at once, without the delay of the
    // search.
    digita("cercaPersonale", "ross");
    EXPECT_EQ(pagina()->suggerimenti(), (QStringList{"Rossi", "Rossini"}));
    EXPECT_TRUE(trova("autocomplete_option_1"));
    // A tap on the page outside a control closes the suggestions with the focus.
    QTest::mouseClick(pagina(), Qt::LeftButton, Qt::NoModifier, QPoint(pagina()->width() / 2, 700));
    EXPECT_FALSE(trova("autocomplete_option_0"));
    // The click outside took the focus away, so the field needs it back before the suggestions can
    // open again.
    trova("cercaPersonale")->setFocus();
    digita("cercaPersonale", "ross");
    ASSERT_TRUE(trova("autocomplete_option_1"));
    // Enter takes the first suggestion: the typed "ross" becomes "Rossi" and the list closes.
    QTest::keyClick(trova("cercaPersonale"), Qt::Key_Return);
    QTest::qWait(20);
    EXPECT_EQ(qobject_cast<QLineEdit *>(pagina()->findChild<QLineEdit *>("cercaPersonale"))->text(),
              "Rossi");
    EXPECT_FALSE(trova("autocomplete_option_0"));

    clicca("pulisciRicerca");
    ASSERT_TRUE(mostra({"Anna Rossi", "Carla Verdi", "Dino Bianchi", "Bruno Rossini"}));
    EXPECT_TRUE(pagina()->findChild<QLineEdit *>("cercaPersonale")->text().isEmpty());
    EXPECT_FALSE(FFAppState::instance().ricercaAttiva);
}

// An edit of a person found by the search shows at once in the results,
// which keep the people found and their order.
TEST_F(PersonaleTest, UnNomeModificatoSiVedeNeiRisultatiDellaRicerca) {
    persona("anna", "Acme", 2, "Anna", "Rossi");
    persona("bruno", "Acme", 7, "Bruno", "Rossini");
    persona("carla", "Acme", 3, "Carla", "Verdi");
    apri("hr.cerca@acme.it", "Acme");
    ASSERT_TRUE(mostra({"Anna Rossi", "Carla Verdi", "Bruno Rossini"}));
    digita("cercaPersonale", "rossi");
    m_clock.advance(std::chrono::milliseconds(200));
    ASSERT_TRUE(mostra({"Anna Rossi", "Bruno Rossini"}));

    // Only the name is merged, so the surname "Rossi" still matches the search. The clock stays
    // still afterwards, so the new name has to arrive without another delayed search.
    unisci(QStringLiteral("infoUtenti/anna"),
           {{QStringLiteral("name"), QStringLiteral("Annalisa")}});
    EXPECT_TRUE(mostra({"Annalisa Rossi", "Bruno Rossini"}));
    EXPECT_TRUE(FFAppState::instance().ricercaAttiva);

    // The full list must carry the new name too, not just the results of the search.
    clicca("pulisciRicerca");
    EXPECT_TRUE(mostra({"Annalisa Rossi", "Carla Verdi", "Bruno Rossini"}));
}

// Invitations: without a company a message; one company named in the title.
TEST_F(PersonaleTest, InvitiSenzaAzienda) {
    apri("hr.nessuna@acme.it", "");
    clicca("bottoneInviti");
    ASSERT_TRUE(attendi([this] { return messaggio() == "Profilo non ancora caricato, riprova"; }));
    EXPECT_FALSE(trova("invitiDipendentiSheet"));
}

// Covers the single company: its name goes in the title, and there is no drop-down because nothing
// is left to choose.
TEST_F(PersonaleTest, InvitiUnaODueAziende) {
    rispondi("gestisciInviti", [](const QJsonObject &) {
        return successo(QJsonObject{{"inviti", QJsonArray{}}});
    });
    apri("hr.inviti@acme.it", "Acme");
    clicca("bottoneInviti");
    ASSERT_TRUE(attendi([this] { return trova("titoloInviti"); }));
    EXPECT_EQ(trova<QLabel>("titoloInviti")->text(), QStringLiteral("Inviti di iscrizione — Acme"));
    EXPECT_FALSE(trova("dropdownAziendaInvito"));
    ASSERT_TRUE(attendi([this] { return trova("nessunInvito"); }));
    salvaPng(QStringLiteral("personale_inviti_una"));
}

// With two usable companies the title names none and the drop-down starts on the user's own.
TEST_F(PersonaleTest, InvitiDueAziende) {
    rispondi("gestisciInviti", [](const QJsonObject &) {
        return successo(QJsonObject{{"inviti", QJsonArray{}}});
    });
    // The blank name and "TUTTE" are not companies one can invite for, so of the four names only
    // Acme and Beta remain.
    apri("hr.inviti2@acme.it", "Acme", {"Beta", " ", "TUTTE"});
    clicca("bottoneInviti");
    ASSERT_TRUE(attendi([this] { return trova("titoloInviti"); }));
    EXPECT_EQ(trova<QLabel>("titoloInviti")->text(), QStringLiteral("Inviti di iscrizione"));
    EXPECT_EQ(opzioni("dropdownAziendaInvito"), (QStringList{"Acme", "Beta"}));
    EXPECT_EQ(mostrato("dropdownAziendaInvito"), "Acme");
}

} // namespace

// As the cloud rules do, the database refuses a people query that does not
// carry the user's companies: the list reads only its group's companies, and
// another company's person with the same number is never shown.
TEST_F(PersonaleTest, LaQueryPortaLeAziendeDelGruppo) {
    persona("anna", "Acme", 7, "Anna", "Rossi");
    persona("elio", "Beta", 5, "Elio", "Gialli");
    // Otto shares number 7 with Anna but works outside the group, so a search by number that
    // ignored the company would show both.
    persona("omonimo", "Altra", 7, "Otto", "Altri");
    QList<QStringList> chieste;
    // An empty result lets the query pass and an error code refuses it. The check is set before
    // the page opens, so it sees the first people query as well.
    rifiutaQuery([&chieste](const db::Query &q) {
        if (q.collection().id() != QLatin1String("infoUtenti"))
            return QString();
        const std::optional<QStringList> aziende = aziendeDellaQuery(q);
        // No value means that the query carries no company condition, which would read people of
        // all companies.
        if (!aziende)
            return QStringLiteral("permission-denied");
        chieste << *aziende;
        for (const QString &a : *aziende) {
            if (a != QLatin1String("Acme") && a != QLatin1String("Beta"))
                return QStringLiteral("permission-denied");
        }
        return QString();
    });
    apri("hr.tre@acme.it", "Acme", {"Beta"});
    ASSERT_TRUE(mostra({"Anna Rossi", "Elio Gialli"}));
    ASSERT_FALSE(chieste.isEmpty());
    // Exactly the user's company and the group's other one, in this order.
    EXPECT_EQ(chieste.last(), (QStringList{"Acme", "Beta"}));

    // A search by number finds the group's person only.
    digita("cercaPersonale", "7");
    m_clock.advance(std::chrono::milliseconds(2100));
    ASSERT_TRUE(mostra({"Anna Rossi"}));
}
