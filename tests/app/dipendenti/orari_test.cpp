/*
 * Exercises the page for an employee's working hours, with its flexible entry and lunch break.
 * Some switches and checkboxes are saved as soon as they are clicked, whereas hours and start time
 * stay in the form until modifica_orari is clicked, and the entry minutes until modifica_ingresso.
 * The end of the day is worked out from the start and the daily hours, shown at once and stored
 * with the save. Tests seed users and infoUtenti documents, open the page from a record or by its
 * path, and compare widgets with the stored account.
 */
#include "components/navigazione/menu_bottom.h"
#include "components/navigazione/righe_etichetta.h"
#include "tessel_flow/theme/tessel_flow_theme.h"
#include "tessel_flow/utils/date_format.h"
#include "tests/app/dipendenti/scheda_dipendente_fixture.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTimeEdit>

using namespace orv;
using namespace orv::test;

namespace {

const QString kOrari = QStringLiteral("orv::HRorariUtenteV2Widget");

class OrariTest : public SchedaDipendenteTest {
public:
    void apriOrari(const QString &id = QStringLiteral("mario")) {
        apri(QStringLiteral("HRorariUtenteV2"), QStringLiteral("infoUtenteHRModCredenziali"),
             record(id), kOrari);
    }
    // False also when the button does not exist, so tests wait for the page to be there before
    // relying on an off state.
    bool acceso(const QString &nome) {
        auto *b = trova<QAbstractButton>(nome);
        return b && b->isChecked();
    }
    // The marker text keeps a missing field apart from one that is present but empty.
    QString campo(const QString &nome) {
        auto *c = trova<QLineEdit>(nome);
        return c ? c->text() : QStringLiteral("<assente>");
    }
    // Reads the value label inside the row. The marker comes back when either the row or its label
    // is missing, so an empty result means the label is there with no text.
    QString valoreRiga(const QString &nome) {
        QWidget *r = trova(nome);
        auto *l = r ? r->findChild<QLabel *>(QStringLiteral("row_edit_valore_testo")) : nullptr;
        return l ? l->text() : QStringLiteral("<assente>");
    }
    // The day is arbitrary but fixed, since the checks format only hours and minutes. On that date
    // Rome is one hour ahead of UTC, so 13:47 becomes 12:47 in UTC.
    static QDateTime ora(int h, int m) { return romeDateTime(QDate(2026, 3, 2), QTime(h, m)); }
};

TEST_F(OrariTest, UnAccountSenzaChiaviMostraTuttoSpentoEIlMenuSiTinge) {
    m_pending.insert(QStringLiteral("totale"), 3);
    scrivi(QStringLiteral("infoUtenti/nuovo"),
           {{"idUtente", 60}, {"azienda", "Acme"}, {"name", "Nino"}});
    // The account has only its number and company, so everything the page shows about hours must
    // come from its defaults.
    scrivi(QStringLiteral("users/nuovo"), {{"numeroID", 60}, {"azienda", "Acme"}});
    entra();
    apriOrari(QStringLiteral("nuovo"));
    ASSERT_TRUE(compare(QStringLiteral("switch_orari")));
    EXPECT_TRUE(compare(QStringLiteral("titolo_orari")));
    EXPECT_FALSE(acceso(QStringLiteral("switch_orari")));
    EXPECT_FALSE(acceso(QStringLiteral("switch_ingresso")));
    EXPECT_EQ(campo(QStringLiteral("campo_ore")), QStringLiteral("0"));
    EXPECT_EQ(campo(QStringLiteral("campo_ingresso")), QStringLiteral("0"));
    EXPECT_FALSE(trova<QLineEdit>(QStringLiteral("campo_ore"))->isEnabled());
    // An empty text, not the marker: the row is shown even though no start time is stored.
    EXPECT_EQ(valoreRiga(QStringLiteral("riga_inizio_giornata")), QString());
    // The lunch fields and the pencil are left out entirely, not merely disabled.
    EXPECT_FALSE(trova(QStringLiteral("campo_snap_pausa")));
    EXPECT_FALSE(trova(QStringLiteral("campo_pausa_max")));
    EXPECT_FALSE(trova(QStringLiteral("matita_orari")));
    EXPECT_FALSE(acceso(QStringLiteral("casella_pausa_auto")));
    EXPECT_EQ(testo(QStringLiteral("footer_modificato")),
              QStringLiteral("<b>Modificato da Amministrazione: </b>n.a."));
    const auto tema = TesselFlowTheme::of(paginaCorrente());
    EXPECT_TRUE(attendi([&] {
        auto *b = trova<BottoneBarra>(QStringLiteral("bottone_menu"));
        return b && b->riempimento() == tema->redErrorV2();
    }));
    // The pending total must tint the menu button alone, not its neighbour in the bar.
    EXPECT_NE(trova<BottoneBarra>(QStringLiteral("bottone_sinistra"))->riempimento(),
              tema->redErrorV2());
    salvaPng(QStringLiteral("orari_utente_vuoto"));
}

TEST_F(OrariTest, InterruttoriECaselleScrivonoSubitoETornanoIndietroSeFalliscono) {
    entra();
    apriOrari();
    ASSERT_TRUE(compare(QStringLiteral("switch_orari")));
    clicca(QStringLiteral("switch_orari"));
    ASSERT_TRUE(
        attendi([&] { return leggi("users/mario").value("orarioPersonalizzato") == true; }));
    EXPECT_TRUE(leggi("users/mario").contains("modificatoDaAmministrazione"));
    // Two stages: custom hours make the pencil appear, and only a click on the pencil brings up
    // the modifica_orari button.
    EXPECT_TRUE(compare(QStringLiteral("matita_orari"))) << "the pencil follows the account";
    EXPECT_FALSE(trova(QStringLiteral("modifica_orari"))) << "still not editable";
    clicca(QStringLiteral("casella_forfait"));
    ASSERT_TRUE(attendi([&] { return leggi("users/mario").value("straordinarioForfe") == true; }));

    // Stays set for both clicks that follow, so the checkbox and the switch each meet a refused
    // write.
    m_db->faults().failBatchWrite = 1;
    clicca(QStringLiteral("casella_pausa_auto"));
    ASSERT_TRUE(attendi([&] { return messaggio().startsWith(QStringLiteral("Errore: ")); }));
    EXPECT_TRUE(attendi([&] { return !acceso(QStringLiteral("casella_pausa_auto")); }));
    clicca(QStringLiteral("switch_ingresso"));
    EXPECT_TRUE(attendi([&] { return !acceso(QStringLiteral("switch_ingresso")); }));
    // Absence is checked, not just a false value: a refused write must not leave the key behind.
    EXPECT_FALSE(leggi("users/mario").contains("timbPausAuto"));
    EXPECT_FALSE(leggi("users/mario").contains("ingressoFlex"));
}

TEST_F(OrariTest, ModificaDelleOreLettereVirgolaECampiNascosti) {
    // No end time is stored, so the 16:00 expected below can only come from 08:00 plus 8 hours;
    // the lunch break adds nothing to it.
    scrivi(QStringLiteral("users/mario"), {{"numeroID", 12},
                                           {"azienda", "Acme"},
                                           {"orarioPersonalizzato", true},
                                           {"oreLavoroStandard", 8.0},
                                           {"inizioGiornata", ora(8, 0)},
                                           {"pausaPranzo", true},
                                           {"snapPausaP", 10},
                                           {"ingressoFlex", true},
                                           {"ingressoFlexM", 5}});
    entra();
    apriOrari();
    ASSERT_TRUE(compare(QStringLiteral("matita_orari")));
    EXPECT_EQ(valoreRiga(QStringLiteral("riga_inizio_giornata")), QStringLiteral("08:00"));
    EXPECT_EQ(valoreRiga(QStringLiteral("riga_fine_giornata")), QStringLiteral("16:00"));
    EXPECT_EQ(campo(QStringLiteral("campo_snap_pausa")), QStringLiteral("10"));
    clicca(QStringLiteral("matita_orari"));
    ASSERT_TRUE(compare(QStringLiteral("modifica_orari")));

    // Letters are not a number: the save is refused with a message, the stored 8.0 stays and the
    // form remains in editing.
    digita(QStringLiteral("campo_ore"), QStringLiteral("sei"));
    clicca(QStringLiteral("modifica_orari"));
    ASSERT_TRUE(attendi([&] { return !messaggio().isEmpty(); }));
    EXPECT_EQ(messaggio(),
              QStringLiteral("Ore giornaliere non valide: inserisci un numero, ad esempio 6,5"));
    EXPECT_EQ(leggi("users/mario").value("oreLavoroStandard"), 8.0);
    EXPECT_TRUE(trova(QStringLiteral("modifica_orari")));

    // The decimal comma is accepted: 7,5 is read as 7.5, and 08:00 plus seven and a half hours
    // gives 15:30, shown before anything is saved.
    digita(QStringLiteral("campo_ore"), QStringLiteral("7,5"));
    clicca(QStringLiteral("casella_pausa_pranzo")); // hides the lunch rows
    ASSERT_TRUE(attendi([&] { return !trova(QStringLiteral("campo_snap_pausa")); }));
    EXPECT_EQ(valoreRiga(QStringLiteral("riga_fine_giornata")), QStringLiteral("15:30"));
    m_db->faults().failBatchWrite = 1;
    clicca(QStringLiteral("modifica_orari"));
    ASSERT_TRUE(attendi([&] { return messaggio().startsWith(QStringLiteral("Errore: ")); }));
    EXPECT_TRUE(trova(QStringLiteral("modifica_orari"))) << "still editing after a failure";

    m_db->faults().failBatchWrite = 0;
    // The retry types nothing again, so the values checked below also prove that the form kept its
    // content through the failure.
    clicca(QStringLiteral("modifica_orari"));
    ASSERT_TRUE(attendi([&] { return !trova(QStringLiteral("modifica_orari")); }));
    const QVariantMap d = leggi(QStringLiteral("users/mario"));
    EXPECT_EQ(d.value("oreLavoroStandard"), 7.5);
    EXPECT_EQ(d.value("pausaPranzo"), false);
    EXPECT_EQ(d.value("snapPausaP"), 10) << "the hidden tolerance is written too";
    EXPECT_EQ(dateTimeFormat(QStringLiteral("Hm"), d.value("fineGiornata").toDateTime()),
              QStringLiteral("15:30"));
    // Working hours belong to the account document only; the employee record must not receive
    // them.
    EXPECT_FALSE(leggi("infoUtenti/mario").contains("oreLavoroStandard"));

    // The flexible entry saves its own minutes; letters write only the time stamp.
    clicca(QStringLiteral("matita_ingresso"));
    ASSERT_TRUE(compare(QStringLiteral("modifica_ingresso")));
    // This section has its own pencil and its own save button, separate from those of the hours
    // above.
    digita(QStringLiteral("campo_ingresso"), QStringLiteral("15"));
    clicca(QStringLiteral("modifica_ingresso"));
    ASSERT_TRUE(attendi([&] { return leggi("users/mario").value("ingressoFlexM") == 15; }));
    EXPECT_TRUE(attendi([&] { return !trova(QStringLiteral("modifica_ingresso")); }));
    salvaPng(QStringLiteral("orari_utente"));
}

TEST_F(OrariTest, IlPrimoOrarioSceltoPartDallOraAttualeENonScriveFinoAModifica) {
    scrivi(QStringLiteral("users/mario"), {{"numeroID", 12},
                                           {"azienda", "Acme"},
                                           {"orarioPersonalizzato", true},
                                           {"oreLavoroStandard", 8.0},
                                           {"inizioGiornata", ora(8, 0)}});
    // The clock is set well away from the stored 08:00, so the picker's starting time tells which
    // of the two it uses.
    m_clock.setNow(ora(13, 47).toUTC());
    entra();
    // By its path, as a notification opens it: the record is read first.
    m_app->router()->pushNamed(QStringLiteral("HRorariUtenteV2"),
                               {{QStringLiteral("infoUtenteHRModCredenziali"), "mario"}});
    ASSERT_TRUE(attendiPagina(kOrari));
    ASSERT_TRUE(compare(QStringLiteral("matita_orari")));
    clicca(QStringLiteral("matita_orari"));
    ASSERT_TRUE(compare(QStringLiteral("modifica_orari")));
    auto *riga = trova<RowEditLabelWidget>(QStringLiteral("riga_inizio_giornata"));
    // The timer button is needed for the click below, so the test stops here if the row does not
    // offer it.
    ASSERT_TRUE(riga && riga->bottoneTimer());
    QTest::mouseClick(riga->bottoneTimer(), Qt::LeftButton, {},
                      riga->bottoneTimer()->rect().center());
    ASSERT_TRUE(compare(QStringLiteral("time_picker_edit")));
    const QTime iniziale = trova<QTimeEdit>(QStringLiteral("time_picker_edit"))->time();
    // Rebuilt from hour and minute so that seconds cannot upset the comparison.
    EXPECT_EQ(QTime(iniziale.hour(), iniziale.minute()), QTime(13, 47))
        << "now, not the stored 08:00";
    scegliOra(QTime(9, 30));
    ASSERT_TRUE(
        attendi([&] { return valoreRiga(QStringLiteral("riga_inizio_giornata")) == "09:30"; }));
    // The end follows the new start at once: 09:30 plus 8 hours is 17:30, while the stored start
    // is still 08:00.
    EXPECT_EQ(valoreRiga(QStringLiteral("riga_fine_giornata")), QStringLiteral("17:30"));
    EXPECT_EQ(dateTimeFormat(QStringLiteral("Hm"),
                             leggi("users/mario").value("inizioGiornata").toDateTime()),
              QStringLiteral("08:00"));
    clicca(QStringLiteral("modifica_orari"));
    ASSERT_TRUE(attendi([&] { return !trova(QStringLiteral("modifica_orari")); }));
    // Only the start was picked, yet the derived end is stored along with it.
    EXPECT_EQ(dateTimeFormat(QStringLiteral("Hm"),
                             leggi("users/mario").value("fineGiornata").toDateTime()),
              QStringLiteral("17:30"));
}

TEST_F(OrariTest, SenzaRecordONumeroNessunAccountVieneSeguitoOScritto) {
    // Documents an unfiltered query, or one on number 0, would pick.
    scrivi(QStringLiteral("users/vagante"),
           {{"numeroID", 0}, {"azienda", "Acme"}, {"onOff", true}});
    scrivi(QStringLiteral("infoUtenti/zero"),
           {{"idUtente", 0}, {"azienda", "Acme"}, {"name", "Zeno"}});
    entra();
    // Opened with no parameter at all, so there is no employee number from which to look up an
    // account.
    m_app->router()->pushNamed(QStringLiteral("HRorariUtenteV2"));
    ASSERT_TRUE(attendiPagina(kOrari));
    ASSERT_TRUE(compare(QStringLiteral("account_non_trovato")));
    EXPECT_EQ(testo(QStringLiteral("nome_dipendente")), QStringLiteral("nome cognome"));
    EXPECT_FALSE(trova(QStringLiteral("switch_orari")));
    // Here the record is found and its name is shown, but number 0 must not be matched with the
    // stray account, although that one has numeroID 0 too.
    apriOrari(QStringLiteral("zero"));
    ASSERT_TRUE(compare(QStringLiteral("account_non_trovato")));
    EXPECT_EQ(testo(QStringLiteral("nome_dipendente")), QStringLiteral("Zeno"));
    EXPECT_FALSE(trova(QStringLiteral("switch_orari")));
    // Still the three seeded fields: a write that added, say, a modification stamp would raise the
    // count.
    EXPECT_EQ(leggi(QStringLiteral("users/vagante")).size(), 3) << "untouched";
}

} // namespace
