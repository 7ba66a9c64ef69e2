/*
 * Drives the company profile page as an RSPP, as HR staff and as a user who may not enter, and
 * checks its texts, its controls and the calls it sends. A test writes the catalogue, the
 * company's lists and an account, sets the server's answers, and then signs in and opens the page.
 * A change goes out as a gestisciListe call; its effect comes back through the live data and
 * redraws the card, so the tests wait for the new text. Where signing in must stay apart from
 * opening the page, avvia, accedi and pushNamed replace the single entra.
 */
#include "tests/app/profilo_azienda/profilo_fixture.h"

#include "tests/app/rspp/date_archivio.h"

#include "tessel_flow/widgets/autocomplete_options_list.h"

#include <QImage>
#include <QLabel>
#include <QLineEdit>

using namespace orv;
using namespace orv::test;
using namespace std::chrono_literals;

namespace {

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class PaginaProfiloTest : public ProfiloAziendaTest {};

// This account has a role in the company but is neither RSPP nor HR, so it gets the reserved text
// in place of the page, without even the choice of company.
TEST_F(PaginaProfiloTest, IngressoRifiutatoOSenzaAziende) {
    account(QStringLiteral("rls@acme.it"), {{QStringLiteral("azienda"), QStringLiteral("Acme")},
                                            {QStringLiteral("figureEsterne"), QStringList{"rls"}},
                                            {QStringLiteral("privacy"), true}});
    entra(QStringLiteral("rls@acme.it"));
    ASSERT_TRUE(attendi([this] { return trova(QStringLiteral("profilo_riservato")); }));
    EXPECT_EQ(testo(QStringLiteral("profilo_riservato")),
              QStringLiteral("Sezione riservata all'RSPP e all'ufficio del personale"));
    EXPECT_FALSE(trova(QStringLiteral("azienda_scelta")));
}

// Whoever sees only the reserved text makes the page read nothing.
TEST_F(PaginaProfiloTest, IlTestoRiservatoNonApreLetture) {
    // The lists exist, so there is something the page could read: the zero counts below do not
    // come from missing data.
    listeAcme();
    account(QStringLiteral("rls@acme.it"), {{QStringLiteral("azienda"), QStringLiteral("Acme")},
                                            {QStringLiteral("figureEsterne"), QStringList{"rls"}},
                                            {QStringLiteral("privacy"), true}});
    // Signing in and opening the page are separate steps here, because the counting has to start
    // between them.
    avvia(1280);
    accedi(QStringLiteral("rls@acme.it"));
    // Lets the reads that belong to signing in finish first, so that they are not charged to the
    // page.
    settle();
    const QStringList raccolte{QStringLiteral("aziendePubbliche"), QStringLiteral("liste"),
                               QStringLiteral("documenti"), QStringLiteral("users")};
    // This round, whose results are not used, comes before the page opens, so the zeros expected
    // below speak of what the page itself listens to.
    for (const QString &r : raccolte)
        ascoltiDi(r);
    m_app->router()->pushNamed(QStringLiteral("ProfiloAzienda"));
    ASSERT_TRUE(attendiPagina(QString::fromLatin1(kPagina)));
    ASSERT_TRUE(attendi([this] { return trova(QStringLiteral("profilo_riservato")); }));
    // A listener opened late would go unnoticed if the counts were read as soon as the text
    // appears.
    settle();
    for (const QString &r : raccolte)
        EXPECT_EQ(ascoltiDi(r), 0) << r.toStdString();
}

// The account is an RSPP but has no aziendeGestiteRspp, so it may enter and finds no company to
// show. This is a different text from the refusal.
TEST_F(PaginaProfiloTest, RsppSenzaAziende) {
    account(QStringLiteral("rspp@studio.it"),
            {{QStringLiteral("isRspp"), true}, {QStringLiteral("privacy"), true}});
    entra(QStringLiteral("rspp@studio.it"));
    ASSERT_TRUE(attendi([this] { return trova(QStringLiteral("profilo_nessuna_azienda")); }));
    EXPECT_EQ(testo(QStringLiteral("profilo_nessuna_azienda")),
              QStringLiteral("Nessuna azienda assegnata: l'Amministratore la assegna in «Gestione "
                             "RSPP»."));
    salvaPng(QStringLiteral("profilo_senza_aziende"));
}

TEST_F(PaginaProfiloTest, CambioAziendaRiusaLeQueryEFonti) {
    catalogo();
    listeAcme();
    const auto visura = [](const QString &titolo, const QDateTime &emesso) {
        QVariantMap d{{QStringLiteral("azienda"), QStringLiteral("Acme")},
                      {QStringLiteral("userId"), QString()},
                      {QStringLiteral("categoria"), QStringLiteral("regolarita")},
                      {QStringLiteral("sottocategoria"), QStringLiteral("visura_camerale")},
                      {QStringLiteral("titolo"), titolo},
                      {QStringLiteral("fileName"), titolo + QStringLiteral(".pdf")}};
        // A document without an issue date must lack the field altogether, so an invalid date is
        // left out instead of being stored.
        if (emesso.isValid())
            d.insert(QStringLiteral("dataEmissione"), emesso);
        return d;
    };
    // Three documents of the same kind compete for one source line. The one issued in 2025 must
    // win over the one of 2023 and over the undated one, although the undated one is written last.
    scrivi(QStringLiteral("documenti/v1"), visura(QStringLiteral("Visura 2023"), roma(2023, 2, 1)));
    scrivi(QStringLiteral("documenti/v2"), visura(QStringLiteral("Visura 2025"), roma(2025, 4, 9)));
    scrivi(QStringLiteral("documenti/v3"), visura(QStringLiteral("Senza data"), {}));
    // The companies are given as Beta, Acme, so the order of the drop-down shows that the page
    // sorts them.
    account(QStringLiteral("rspp@studio.it"),
            {{QStringLiteral("isRspp"), true},
             {QStringLiteral("aziendeGestiteRspp"), QStringList{"Beta", "Acme"}},
             {QStringLiteral("privacy"), true}});
    // Called before the page opens, so that the count read further down covers the page's
    // listeners from the start.
    ascoltiDi(QStringLiteral("documenti"));
    entra(QStringLiteral("rspp@studio.it"));
    ASSERT_TRUE(attendi([this] {
        return testo(QStringLiteral("fonte_testo_visura_camerale")).startsWith("Visura 2025");
    }));
    EXPECT_EQ(mostrato(QStringLiteral("azienda_scelta")), QStringLiteral("Acme"))
        << "the first of the sorted companies";
    EXPECT_EQ(voci(QStringLiteral("azienda_scelta")), (QStringList{"Acme", "Beta"}));
    EXPECT_EQ(testo(QStringLiteral("fonte_testo_visura_camerale")),
              QStringLiteral("Visura 2025 · emesso 09/04/2025"));
    // No document of this kind was written, so the line has to say so and not stay blank.
    EXPECT_EQ(testo(QStringLiteral("fonte_testo_dvr")), QStringLiteral("non in archivio"));
    ASSERT_TRUE(pannelloPronto());
    salvaPng(QStringLiteral("profilo_azienda_rspp"));
    // The company drop-down has its frame: a whole grey line on each side.
    QWidget *scelta = trova(QStringLiteral("azienda_scelta"));
    ASSERT_TRUE(scelta);
    // The grabbed image is measured in device pixels, which may be more than the widget's own size
    // on a dense screen. Positions given in widget units must therefore be multiplied by
    // devicePixelRatio().
    const QImage immagine = scelta->grab().toImage();
    const int mezzo = immagine.height() / 2;
    const double scala = immagine.devicePixelRatio();
    // The first and the last column at half height must both be grey, that is, no lighter than
    // 0xD8 (216 of 255). A frame cut off on one side would leave a lighter pixel there.
    for (const int x : {0, immagine.width() - 1}) {
        const QColor bordo = immagine.pixelColor(x, mezzo);
        EXPECT_LE(bordo.lightness(), 0xD8) << x << " " << bordo.name().toStdString();
    }
    // A point 20 units in and 4 down lies inside the frame, above the text, and has to be plain
    // white. At a scale of 2 this is pixel (40, 8).
    EXPECT_EQ(immagine.pixelColor(int(20 * scala), int(4 * scala)), QColor(Qt::white));
    salvaPng(scelta, QStringLiteral("profilo_azienda_rspp_scelta"));

    // The counts grow over the test, so the checks below compare them with these values and not
    // with zero.
    const int documenti = ascoltiDi(QStringLiteral("documenti"));
    const int persone = ascoltiDi(QStringLiteral("users"));
    // Entry 1 is Beta, which has no lists document, so the page explains who creates it and shows
    // no employer card.
    scegli(QStringLiteral("azienda_scelta"), 1);
    ASSERT_TRUE(attendi([this] { return trova(QStringLiteral("profilo_senza_liste")); }));
    EXPECT_EQ(testo(QStringLiteral("profilo_senza_liste")),
              QStringLiteral("Questa azienda non ha ancora la configurazione (doc liste): la crea "
                             "l'Amministratore in «Gestione gruppo aziende»."));
    EXPECT_FALSE(trova(QStringLiteral("card_datore")));
    // The first visit to Beta opens two more listeners on the documents. The second check of the
    // same sum shows that the return to Acme opens none.
    EXPECT_EQ(ascoltiDi(QStringLiteral("documenti")), documenti + 2);
    scegli(QStringLiteral("azienda_scelta"), 0);
    ASSERT_TRUE(pannelloPronto());
    EXPECT_EQ(ascoltiDi(QStringLiteral("documenti")), documenti + 2)
        << "back to Acme: its queries are reused";
    // One more listener on people, for Beta; Acme's is still in use.
    EXPECT_EQ(ascoltiDi(QStringLiteral("users")), persone + 1);
}

TEST_F(PaginaProfiloTest, DatoreNonPiuAttivo) {
    catalogo();
    // The false marks this worker as no longer active, and the lists document below still names
    // him as employer. This is the mismatch the test is about.
    lavoratore(QStringLiteral("u-spento"), QStringLiteral("Spento"), false);
    lavoratore(QStringLiteral("u-zeta"), QStringLiteral("Zeta"));
    lavoratore(QStringLiteral("u-alfa"), QStringLiteral("Alfa"));
    listeAcme({{QStringLiteral("datoreLavoroUid"), QStringLiteral("u-spento")}});
    serverListe();
    hr();
    entra(QStringLiteral("hr@acme.it"));
    ASSERT_TRUE(attendi([this] { return trova(QStringLiteral("datore_scelta")); }));
    EXPECT_EQ(mostrato(QStringLiteral("datore_scelta")), QString()) << "no entry shown";
    // Entry 0 removes the employer, the inactive one gets a placeholder without his name, and then
    // come the active people by surname: Alfa, Risorse, Zeta. Sorting by the full name shown would
    // put "Ugo Risorse" last.
    const QStringList attese{"Nessuno", "(persona non più attiva)", "Nome Alfa", "Ugo Risorse",
                             "Nome Zeta"};
    EXPECT_EQ(voci(QStringLiteral("datore_scelta")), attese);
    salvaPng(QStringLiteral("profilo_azienda_hr"));

    scegli(QStringLiteral("datore_scelta"), 0);
    // No message was on screen before, so the first one that appears belongs to this choice.
    ASSERT_TRUE(attendi([this] { return !messaggio().isEmpty(); }));
    EXPECT_EQ(messaggio(), QStringLiteral("Datore di lavoro tolto"));
    const QList<Chiamata> fatte = chiamate(QStringLiteral("gestisciListe"));
    // Exactly one call: selecting an entry must not send the change twice.
    ASSERT_EQ(fatte.size(), 1);
    EXPECT_EQ(fatte.first().args.value("operazione"), QStringLiteral("impostaDatore"));
    EXPECT_EQ(fatte.first().args.value("azienda"), QStringLiteral("Acme"));
    // A missing key would give an undefined value, which is not equal to a string, so the call
    // must really carry uid when the employer is removed.
    EXPECT_EQ(fatte.first().args.value("uid"), QString());
    // The drop-down changes when the new data comes back, which may be after the message, so it is
    // awaited separately.
    ASSERT_TRUE(attendi(
        [this] { return mostrato(QStringLiteral("datore_scelta")) == QStringLiteral("Nessuno"); }));
    // The placeholder exists only while an inactive person is the employer; once he is removed
    // there is no reason to offer it.
    EXPECT_FALSE(voci(QStringLiteral("datore_scelta")).contains("(persona non più attiva)"));
}

TEST_F(PaginaProfiloTest, LettoreDelDatore) {
    catalogo();
    lavoratore(QStringLiteral("u-spento"), QStringLiteral("Spento"), false);
    listeAcme({{QStringLiteral("datoreLavoroUid"), QStringLiteral("u-spento")}});
    // Beta's group includes Acme, which is why HR of Beta finds both companies in the drop-down
    // below.
    scrivi(QStringLiteral("liste/beta"), {{QStringLiteral("azienda"), QStringLiteral("Beta")},
                                          {QStringLiteral("aziendeGrup"), QStringList{"Acme"}}});
    account(QStringLiteral("hr@beta.it"),
            {{QStringLiteral("azienda"), QStringLiteral("Beta")},
             {QStringLiteral("livelloGestione"), QStringLiteral("QuadroHR")},
             {QStringLiteral("privacy"), true}});
    entra(QStringLiteral("hr@beta.it"));
    ASSERT_TRUE(attendi([this] {
        return voci(QStringLiteral("azienda_scelta")) == QStringList{"Acme", "Beta"};
    }));
    // Entry 0 is Acme, the company of the group that is not the user's own.
    scegli(QStringLiteral("azienda_scelta"), 0);
    ASSERT_TRUE(attendi([this] { return trova(QStringLiteral("datore_testo")); }));
    EXPECT_EQ(testo(QStringLiteral("datore_testo")),
              QStringLiteral("Il datore indicato non è più fra le persone attive dell'azienda"));
    EXPECT_FALSE(trova(QStringLiteral("datore_scelta"))) << "HR of another company only reads";
}

TEST_F(PaginaProfiloTest, CardSenzaProfiloEConteggi) {
    catalogo();
    listeAcme({{QStringLiteral("incarichiRichiesti"), QStringList{"gru"}}});
    // Seven workers, of whom the first five get a certificate: w0, w2 and w4 the refresher, w1 and
    // w3 the basic one. Either kind satisfies the same requirement, so the card must count 3 + 2 =
    // 5 people.
    for (int i = 0; i < 7; ++i) {
        const QString id = QStringLiteral("w%1").arg(i);
        lavoratore(id, QStringLiteral("Lav%1").arg(i));
        if (i < 5)
            attestato(QStringLiteral("a%1").arg(i), id,
                      i % 2 ? QStringLiteral("base") : QStringLiteral("aggiornamento"));
    }
    // A certificate of another kind for w0. It makes him the one holder of the gru role and must
    // not raise the count of five above.
    attestato(QStringLiteral("g1"), QStringLiteral("w0"), QStringLiteral("gru"));
    hr();
    entra(QStringLiteral("hr@acme.it"));
    ASSERT_TRUE(pannelloPronto());
    EXPECT_EQ(testo(QStringLiteral("tag_profilo")), QStringLiteral("non compilato"));
    EXPECT_TRUE(
        testo(QStringLiteral("spiegazione_profilo")).startsWith("Senza profilo l'archivio"));
    // 7 workers and the HR user herself.
    ASSERT_TRUE(attendi([this] {
        return testo(QStringLiteral("attestato_0_sotto")) ==
               QStringLiteral("vale per tutte le aziende · hanno l'attestato 5 su 8");
    })) << testo(QStringLiteral("attestato_0_sotto")).toStdString();
    // The colour is written as alpha, red, green, blue: an opaque red. It marks the line because 5
    // of 8 leaves three people without the certificate.
    EXPECT_TRUE(trova(QStringLiteral("attestato_0_sotto"))->styleSheet().contains("#ffb00020"));
    EXPECT_EQ(testo(QStringLiteral("attestato_0_titolo")), QStringLiteral("BASE o AGGIORNAMENTO"));
    EXPECT_EQ(testo(QStringLiteral("incarico_ps_sotto")),
              QStringLiteral("vale per tutte le aziende · titolari 0"));
    // The same red, because nobody holds this required role.
    EXPECT_TRUE(trova(QStringLiteral("incarico_ps_sotto"))->styleSheet().contains("#ffb00020"));
    EXPECT_EQ(testo(QStringLiteral("incarico_gru_sotto")), QStringLiteral("titolari 1"));
    EXPECT_EQ(mostrato(QStringLiteral("incarico_gru_richiesti")), QStringLiteral("2"));
    // The gru role is required by this company's own list, so it can be taken off.
    EXPECT_TRUE(trova(QStringLiteral("incarico_gru_togli")));
    EXPECT_FALSE(trova(QStringLiteral("incarico_rls_togli"))) << "a universal kind stays";
    // Eight workers are over the limit of five, so the group depends on the tariff index, which is
    // not known here; the text has to ask for it and not pick a group.
    EXPECT_EQ(testo(QStringLiteral("primo_soccorso")),
              QStringLiteral("Primo soccorso: 8 lavoratori, gruppo da decidere — serve il gruppo "
                             "di tariffa INAIL (gruppo A oltre i cinque lavoratori se l'indice "
                             "supera 4)"));
    salvaPng(QStringLiteral("profilo_card_non_compilato"));
    salvaPng(trova(QStringLiteral("corpo_profilo")), QStringLiteral("profilo_card_intera"));

    // Written while the page is open: the tag must change from "non compilato" to the date without
    // a reload. As no source is named, the explanation falls back to "manuale".
    unisci(QStringLiteral("liste/acme"),
           {{QStringLiteral("profiloAggiornatoIl"), roma(2026, 1, 10)},
            {QStringLiteral("profiloFonte"), QString()}});
    ASSERT_TRUE(attendi([this] {
        return testo(QStringLiteral("tag_profilo")) == QStringLiteral("compilato il 10/01/2026");
    }));
    EXPECT_EQ(testo(QStringLiteral("spiegazione_profilo")),
              QStringLiteral("Fonte: manuale. Ogni modifica parte subito."));
}

TEST_F(PaginaProfiloTest, ModificaInCorsoERifiutata) {
    catalogo();
    listeAcme({{QStringLiteral("incarichiRichiesti"), QStringList{"gru"}},
               {QStringLiteral("ateco"), QStringLiteral("62.10")}});
    // The refusal comes after two seconds on the test clock, which stands still until it is moved
    // below. This keeps the page in its waiting state while the controls are checked.
    rispondi(QStringLiteral("gestisciListe"), [](const QJsonObject &) {
        return fallimento(QStringLiteral("unauthenticated"), QStringLiteral("token"), 2s);
    });
    hr();
    entra(QStringLiteral("hr@acme.it"));
    ASSERT_TRUE(pannelloPronto());
    clicca(QStringLiteral("incarico_gru_togli"));
    // Controls from different parts of the card: one pending change must lock them all, so that a
    // second change cannot start from data about to be replaced.
    const QStringList controlli{"incarico_gru_richiesti",
                                "incarico_ps_richiesti",
                                "aggiungi_incarico_scelta",
                                "aggiungi_attestato_scelta",
                                "ateco_modifica",
                                "ateco_togli",
                                "inail_scelta",
                                "chiedi_sibe"};
    // One control is awaited as the sign that the lock is on, and then the whole list is checked
    // at once.
    ASSERT_TRUE(attendi([this] { return !attivo(QStringLiteral("inail_scelta")); }));
    for (const QString &c : controlli)
        EXPECT_FALSE(attivo(c)) << c.toStdString();
    const QList<Chiamata> fatte = chiamate(QStringLiteral("gestisciListe"));
    ASSERT_EQ(fatte.size(), 1);
    // The call carries the full new list and not just the item removed. As gru was the only one,
    // the list is empty.
    EXPECT_EQ(fatte.first().args.value("incarichiRichiesti").toArray(), QJsonArray());
    // Three seconds go past the two-second delay, so the refusal is delivered now.
    m_clock.advance(3s);
    ASSERT_TRUE(attendi([this] { return !messaggio().isEmpty(); }));
    // The error code decides the text; the server's own word "token" does not reach the user.
    EXPECT_EQ(messaggio(),
              QStringLiteral("Modifica rifiutata: non autenticato: esci e rientra nell'app"));
    ASSERT_TRUE(attendi([this] { return attivo(QStringLiteral("inail_scelta")); }));
    // The list includes the number field of gru, so this also shows that the row is still there
    // after the refused removal.
    for (const QString &c : controlli)
        EXPECT_TRUE(attivo(c)) << c.toStdString();
}

TEST_F(PaginaProfiloTest, AggiuntaSvuotaLaScelta) {
    catalogo();
    listeAcme();
    serverListe();
    hr();
    entra(QStringLiteral("hr@acme.it"));
    ASSERT_TRUE(pannelloPronto());
    // Just the kinds not yet required are offered, in the order GRU, ANTINCENDIO.
    EXPECT_EQ(voci(QStringLiteral("aggiungi_incarico_scelta")),
              (QStringList{"GRU", "ANTINCENDIO"}));
    // Without a choice there is nothing to add, so the button stays off until an entry is picked.
    EXPECT_FALSE(attivo(QStringLiteral("aggiungi_incarico")));
    scegli(QStringLiteral("aggiungi_incarico_scelta"), 1);
    ASSERT_TRUE(attendi([this] { return attivo(QStringLiteral("aggiungi_incarico")); }));
    clicca(QStringLiteral("aggiungi_incarico"));
    ASSERT_TRUE(attendi([this] { return trova(QStringLiteral("incarico_antincendio")); }));
    const QList<Chiamata> fatte = chiamate(QStringLiteral("gestisciListe"));
    ASSERT_EQ(fatte.size(), 1);
    EXPECT_EQ(fatte.first().args.value("operazione"), QStringLiteral("aggiornaAzienda"));
    // The drop-down shows the label in capitals, but the call must send the lower-case key.
    EXPECT_EQ(fatte.first().args.value("incarichiRichiesti").toArray(),
              QJsonArray{QStringLiteral("antincendio")});
    // The kind just added leaves the choices. The selection is cleared too, which turns the button
    // off and prevents adding the same kind again.
    EXPECT_EQ(voci(QStringLiteral("aggiungi_incarico_scelta")), QStringList{"GRU"});
    EXPECT_EQ(mostrato(QStringLiteral("aggiungi_incarico_scelta")), QString());
    EXPECT_FALSE(attivo(QStringLiteral("aggiungi_incarico")));
}

TEST_F(PaginaProfiloTest, CatalogoNonLetto) {
    catalogo();
    listeAcme();
    hr();
    avvia(1280);
    accedi(QStringLiteral("hr@acme.it"));
    // Set after signing in, because that needs reads which succeed, and before the page opens, so
    // that the page's own reads fail.
    falliscanoLetture(QStringLiteral("unavailable"));
    m_app->router()->pushNamed(QStringLiteral("ProfiloAzienda"));
    ASSERT_TRUE(attendiPagina(QString::fromLatin1(kPagina)));
    ASSERT_TRUE(attendi([this] {
        // A failed read has to be told to the user; an empty list would look like a company
        // without requirements.
        return testo(QStringLiteral("incarichi_stato")) ==
               QStringLiteral("Incarichi e attestati: lettura non riuscita");
    })) << testo(QStringLiteral("incarichi_stato")).toStdString();
}

TEST_F(PaginaProfiloTest, AtecoTogliSoloConCodiceERicercaChiusa) {
    catalogo();
    listeAcme({{QStringLiteral("ateco"), QStringLiteral("62.10")},
               {QStringLiteral("atecoDescrizione"), QStringLiteral("Programmazione")}});
    serverListe();
    hr();
    entra(QStringLiteral("hr@acme.it"));
    ASSERT_TRUE(pannelloPronto());
    EXPECT_EQ(testo(QStringLiteral("ateco_testo")), QStringLiteral("62.10 · Programmazione"));
    EXPECT_TRUE(trova(QStringLiteral("ateco_togli")));
    // The same button opens and closes the search: its tooltip turns to "Chiudi" and the remove
    // button goes away while the search is open.
    clicca(QStringLiteral("ateco_modifica"));
    ASSERT_TRUE(attendi([this] { return trova(QStringLiteral("ateco_cerca")); }));
    EXPECT_FALSE(trova(QStringLiteral("ateco_togli")));
    EXPECT_EQ(trova(QStringLiteral("ateco_modifica"))->toolTip(), QStringLiteral("Chiudi"));
    digita(QStringLiteral("ateco_cerca"), QStringLiteral("62"));
    // Suggestions are numbered from 0, so number 4 is the fifth. The check for number 5 further
    // down makes sure that no sixth is shown.
    ASSERT_TRUE(attendi([this] { return trova(QStringLiteral("autocomplete_option_4")); }));
    // A live change redraws the card: the search keeps what was typed.
    lavoratore(QStringLiteral("nuovo"), QStringLiteral("Nuovo"));
    // The worker count goes from the HR user alone to two people. Seeing the new number proves
    // that the card was redrawn before the search field is examined.
    ASSERT_TRUE(attendi([this] {
        return testo(QStringLiteral("primo_soccorso")).contains(QStringLiteral("2 lavoratori"));
    }));
    // The field is looked up again after the redraw, and its presence is checked before its text
    // is read.
    ASSERT_TRUE(trova<QLineEdit>(QStringLiteral("ateco_cerca")));
    EXPECT_EQ(trova<QLineEdit>(QStringLiteral("ateco_cerca"))->text(), QStringLiteral("62"));
    EXPECT_TRUE(trova(QStringLiteral("autocomplete_option_4")));
    EXPECT_FALSE(trova(QStringLiteral("autocomplete_option_5")));
    clicca(QStringLiteral("ateco_modifica"));
    ASSERT_TRUE(attendi([this] { return trova(QStringLiteral("ateco_togli")); }));
    // With the code gone the text says so, and the remove button must go as well because nothing
    // is left to remove.
    clicca(QStringLiteral("ateco_togli"));
    ASSERT_TRUE(attendi(
        [this] { return testo(QStringLiteral("ateco_testo")) == QStringLiteral("non indicato"); }));
    EXPECT_FALSE(trova(QStringLiteral("ateco_togli")));
}

// The search field is wide enough for its hint, and each suggestion is one line.
TEST_F(PaginaProfiloTest, RicercaAtecoLargaConSuggerimentiSuUnaRiga) {
    catalogo();
    listeAcme();
    serverListe();
    hr();
    entra(QStringLiteral("hr@acme.it"));
    ASSERT_TRUE(pannelloPronto());
    clicca(QStringLiteral("ateco_modifica"));
    ASSERT_TRUE(attendi([this] { return trova(QStringLiteral("ateco_cerca")); }));
    // Two codes whose "code · description" fit the field's width.
    digita(QStringLiteral("ateco_cerca"), QStringLiteral("62.2"));
    ASSERT_TRUE(attendi([this] { return trova(QStringLiteral("autocomplete_option_1")); }));
    // Sizes are final only once the layout has settled, and the checks below measure widths and
    // heights.
    settle();
    auto *campo = trova<QLineEdit>(QStringLiteral("ateco_cerca"));
    // The hint is measured in the field's own font, so the check holds whatever font the machine
    // uses.
    EXPECT_GE(campo->width(), campo->fontMetrics().horizontalAdvance(campo->placeholderText()))
        << campo->width();
    auto *opzioni = trova<AutocompleteOptionsList>(QStringLiteral("ateco_opzioni"));
    ASSERT_TRUE(opzioni);
    ASSERT_GE(opzioni->rowCount(), 2);
    // Rows are read through the list itself, which gives no label for a row it has not built.
    for (int i = 0; i < opzioni->rowCount(); ++i) {
        QLabel *t = opzioni->rowText(i);
        if (!t)
            continue; // far out of view: no widget
        // One and a half lines leaves room for rounding but not for a second line: with a spacing
        // of 16 the limit is 24, and wrapped text would need about 32. The multiplication comes
        // first because 3 / 2 alone would give 1 in whole numbers.
        EXPECT_LE(t->height(), t->fontMetrics().lineSpacing() * 3 / 2)
            << t->text().toStdString() << " " << t->height();
    }
    salvaPng(QStringLiteral("profilo_ricerca_ateco"));

    // The whole classification: a code and the words of its description find it.
    const QString programmazione =
        QStringLiteral("62.10.00 · Attività di programmazione informatica");
    for (const QString &ricerca :
         {QStringLiteral("62.10"), QStringLiteral("programmazione informatica")}) {
        digita(QStringLiteral("ateco_cerca"), ricerca);
        // The options must shrink to exactly this one. Waiting for the whole list, and not for a
        // first option, avoids accepting what is left of the previous search.
        ASSERT_TRUE(attendi([&] { return opzioni->options() == QStringList{programmazione}; }))
            << ricerca.toStdString() << " " << opzioni->options().join(" | ").toStdString();
        EXPECT_TRUE(trova(QStringLiteral("autocomplete_option_0")));
    }
    salvaPng(QStringLiteral("profilo_ricerca_ateco_parole"));
}

TEST_F(PaginaProfiloTest, RichiestaAnnullataOScaduta) {
    catalogo();
    listeAcme();
    // The server's failure is set from the start, but it plays no part until the request is
    // confirmed in the second half.
    rispondi(QStringLiteral("proponiProfiloAzienda"), [](const QJsonObject &) {
        return fallimento(QStringLiteral("deadline-exceeded"), QStringLiteral("timeout"));
    });
    hr();
    entra(QStringLiteral("hr@acme.it"));
    ASSERT_TRUE(pannelloPronto());
    EXPECT_EQ(etichettaBottone(QStringLiteral("chiedi_sibe")),
              QStringLiteral("Chiedi a Sibe il profilo"));
    EXPECT_FALSE(trova(QStringLiteral("proposta_titolo")));
    clicca(QStringLiteral("chiedi_sibe"));
    ASSERT_TRUE(attendi([this] { return trova(QStringLiteral("dialog_cancel")); }));
    EXPECT_EQ(testo(QStringLiteral("dialog_title")),
              QStringLiteral("Chiedere a Sibe il profilo di Acme?"));
    salvaPng(QStringLiteral("profilo_conferma_sibe"));
    clicca(QStringLiteral("dialog_cancel"));
    // Gives a call sent by mistake time to be recorded, so that the empty list below means
    // something.
    settle();
    EXPECT_TRUE(chiamate(QStringLiteral("proponiProfiloAzienda")).isEmpty());
    // Cancelling must leave the button usable, as the second attempt below needs it.
    EXPECT_TRUE(attivo(QStringLiteral("chiedi_sibe")));

    clicca(QStringLiteral("chiedi_sibe"));
    ASSERT_TRUE(attendi([this] { return trova(QStringLiteral("dialog_confirm")); }));
    clicca(QStringLiteral("dialog_confirm"));
    ASSERT_TRUE(attendi([this] { return !messaggio().isEmpty(); }));
    EXPECT_EQ(messaggio(), QStringLiteral("Profilo non riuscito: Sibe non ha finito in tempo: "
                                          "riprova fra qualche minuto"));
    const QList<Chiamata> fatte = chiamate(QStringLiteral("proponiProfiloAzienda"));
    // One call for two clicks on the button: the cancelled attempt left no trace.
    ASSERT_EQ(fatte.size(), 1);
    // The whole object is compared, so the request may carry nothing besides the company.
    EXPECT_EQ(fatte.first().args, (QJsonObject{{"azienda", "Acme"}}));
    // The page waits up to nine minutes for this answer.
    EXPECT_EQ(fatte.first().timeout, 540s);
}

TEST_F(PaginaProfiloTest, LetturaInCorsoEInterrotta) {
    catalogo();
    listeAcme();
    // The time is taken once, so the stored start, the expected text and the later change are all
    // counted from the same instant.
    const QDateTime ora = core::clock().now();
    // A reading that started ten minutes ago still counts as running: the button is off and the
    // text gives the start time.
    scrivi(QStringLiteral("profiliProposti/Acme"),
           {{QStringLiteral("stato"), QStringLiteral("inCorso")},
            {QStringLiteral("quando"), ora.addSecs(-10 * 60)}});
    hr();
    entra(QStringLiteral("hr@acme.it"));
    ASSERT_TRUE(attendi([this] { return trova(QStringLiteral("sibe_dal")); }));
    EXPECT_EQ(etichettaBottone(QStringLiteral("chiedi_sibe")),
              QStringLiteral("Sibe sta leggendo i documenti…"));
    EXPECT_FALSE(attivo(QStringLiteral("chiedi_sibe")));
    EXPECT_EQ(testo(QStringLiteral("sibe_dal")),
              QStringLiteral("Sta leggendo i documenti dal ") +
                  dateTimeFormat(QStringLiteral("dd/MM/yyyy HH:mm"), ora.addSecs(-10 * 60)) +
                  QStringLiteral(": puoi cambiare pagina, la proposta compare qui."));
    EXPECT_FALSE(trova(QStringLiteral("proposta_interrotta")));

    // Only the start time moves; the state stays "inCorso". At twenty minutes the page treats the
    // reading as broken off, so the limit lies between ten and twenty, and the button comes back
    // for a new request.
    unisci(QStringLiteral("profiliProposti/Acme"),
           {{QStringLiteral("quando"), ora.addSecs(-20 * 60)}});
    ASSERT_TRUE(attendi([this] { return trova(QStringLiteral("proposta_interrotta")); }));
    EXPECT_EQ(testo(QStringLiteral("proposta_interrotta")),
              QStringLiteral("L'ultima lettura non è finita: chiedi di nuovo."));
    EXPECT_EQ(etichettaBottone(QStringLiteral("chiedi_sibe")),
              QStringLiteral("Chiedi di nuovo a Sibe"));
    EXPECT_TRUE(attivo(QStringLiteral("chiedi_sibe")));
}

TEST_F(PaginaProfiloTest, ApplicaConESenzaNumero) {
    catalogo();
    listeAcme();
    // Two items the page can apply and a third whose field it does not handle. The third gets no
    // row and is left out of the counts: the title says 2, not 3.
    proposta({QVariantMap{{"id", "v1"},
                          {"campo", "incaricoRichiesto"},
                          {"valore", "antincendio"},
                          {"numero", 2},
                          {"motivazione", "DVR pagina 4"}},
              QVariantMap{{"id", "v2"},
                          {"campo", "incaricoRichiesto"},
                          {"valore", "gru"},
                          {"numero", 2},
                          {"valoreAttuale", "1"}},
              QVariantMap{{"id", "v3"}, {"campo", "altro"}, {"valore", "x"}}});
    serverListe();
    hr();
    entra(QStringLiteral("hr@acme.it"));
    ASSERT_TRUE(attendi([this] { return trova(QStringLiteral("voce_applica_v1")); }));
    EXPECT_EQ(testo(QStringLiteral("proposta_titolo")), QStringLiteral("2 voci proposte da Sibe"));
    // A current value is shown before the arrow, with the singular for 1 and the plural for 2.
    EXPECT_EQ(testo(QStringLiteral("voce_valore_v2")),
              QStringLiteral("oggi 1 addetto  →  GRU · 2 addetti"));
    EXPECT_FALSE(trova(QStringLiteral("voce_v3")));
    salvaPng(trova(QStringLiteral("sezione_sibe")), QStringLiteral("profilo_proposta"));

    clicca(QStringLiteral("voce_applica_v1"));
    ASSERT_TRUE(attendi([this] { return !messaggio().isEmpty(); }));
    EXPECT_EQ(messaggio(),
              QStringLiteral("Applicata: Incarico richiesto = ANTINCENDIO · 2 addetti"));
    QList<Chiamata> fatte = chiamate(QStringLiteral("gestisciListe"));
    ASSERT_EQ(fatte.size(), 1);
    // The number proposed was not changed, so the call has no "numero": comparing the whole object
    // would reveal an extra key.
    EXPECT_EQ(fatte.first().args, (QJsonObject{{"operazione", "decidiVoceProfilo"},
                                               {"azienda", "Acme"},
                                               {"voceId", "v1"},
                                               {"azione", "applica"}}));
    // The decided item leaves the list when the new data arrives, while the other one stays open
    // for the next step.
    ASSERT_TRUE(attendi([this] { return !trova(QStringLiteral("voce_v1")); }));

    // The choices start at 1, so entry 2 stands for three people. The text of the item must follow
    // before it is applied.
    scegli(QStringLiteral("voce_numero_v2"), 2);
    ASSERT_TRUE(attendi([this] {
        return testo(QStringLiteral("voce_valore_v2")).endsWith(QStringLiteral("GRU · 3 addetti"));
    }));
    clicca(QStringLiteral("voce_applica_v2"));
    // The message for the first item may still be on screen, so waiting for any text could succeed
    // too early. The ending with 3 belongs to this item alone.
    ASSERT_TRUE(attendi([this] { return messaggio().endsWith(QStringLiteral("· 3 addetti")); }))
        << messaggio().toStdString();
    fatte = chiamate(QStringLiteral("gestisciListe"));
    ASSERT_EQ(fatte.size(), 2);
    // Now the number differs from the proposed 2, so it has to travel with the call.
    EXPECT_EQ(fatte.last().args.value("numero").toInt(), 3);
    ASSERT_TRUE(attendi([this] {
        // Both handled items are decided, and the third does not hold the proposal open.
        return testo(QStringLiteral("proposta_titolo")) ==
               QStringLiteral("Tutte le voci sono state decise (2 applicate)");
    }));
}

TEST_F(PaginaProfiloTest, SoloVociFuoriDaiCampi) {
    catalogo();
    listeAcme();
    // The only item has a field the page does not handle, so nothing is left to decide: the
    // proposal counts as finished with 0 applied, and the button offers a new request.
    proposta({QVariantMap{{"id", "v1"}, {"campo", "sorveglianza"}, {"valore", "x"}}});
    hr();
    entra(QStringLiteral("hr@acme.it"));
    ASSERT_TRUE(attendi([this] { return trova(QStringLiteral("proposta_titolo")); }));
    EXPECT_EQ(testo(QStringLiteral("proposta_titolo")),
              QStringLiteral("Tutte le voci sono state decise (0 applicate)"));
    EXPECT_EQ(etichettaBottone(QStringLiteral("chiedi_sibe")),
              QStringLiteral("Chiedi di nuovo a Sibe"));
}

TEST_F(PaginaProfiloTest, NomeNonValidoComeDocumento) {
    catalogo();
    // Proposals are stored under the company's name, as in profiliProposti/Acme. A slash separates
    // the parts of a path, so "a/b" cannot be used as a document name.
    scrivi(QStringLiteral("liste/ab"), {{QStringLiteral("azienda"), QStringLiteral("a/b")}});
    // An open proposal under "b", the part after the slash. It belongs to another name and must
    // not appear on the page of "a/b".
    scrivi(QStringLiteral("profiliProposti/b"),
           {{QStringLiteral("stato"), QStringLiteral("aperta")}});
    account(QStringLiteral("rspp@studio.it"),
            {{QStringLiteral("isRspp"), true},
             {QStringLiteral("aziendeGestiteRspp"), QStringList{"a/b"}},
             {QStringLiteral("privacy"), true}});
    entra(QStringLiteral("rspp@studio.it"));
    // The rest of the panel still has to load; the name only rules out a proposal, so the button
    // keeps its first label and there is no title.
    ASSERT_TRUE(pannelloPronto());
    EXPECT_EQ(etichettaBottone(QStringLiteral("chiedi_sibe")),
              QStringLiteral("Chiedi a Sibe il profilo"));
    EXPECT_FALSE(trova(QStringLiteral("proposta_titolo")));
}

} // namespace
