/*
 * Tests the assignments page through its widgets: the list with its filters and row actions, the
 * place kept while other pages cover it, and the dialogs for creating, extending, revoking and
 * viewing openings. A test fills the fake's arrays, signs in, opens the page and clicks; the
 * outcome is read from the labels, from the message shown and from the requests recorded. The
 * scrolling tests share one starting position and one check for the return to it. Dialog buttons
 * are clicked through a helper that first picks the visible widget inside the right popup.
 */
#include "amministrazione/gestione_incarichi_page.h"
#include "tessel_flow/utils/date_format.h"

#include "tests/app/amministrazione/incarichi_fixture.h"

#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

using namespace orv;
using namespace orv::test;

namespace {

// Adds to the fixture what this page needs: measuring the scroll position, counting and picking
// requests, and clicking inside a popup.
class IncarichiPaginaTest : public IncarichiTest {
public:
    // The page's scroll area.
    QScrollArea *area() const {
        for (QScrollArea *a : m_app->window()->findChildren<QScrollArea *>())
            if (a->isAncestorOf(trova(QStringLiteral("pannello_incarichi"))))
                return a;
        return nullptr;
    }
    // How far a row's top stands from the view's top.
    int scarto(QWidget *riga) const {
        // mapTo gives the row's place in the whole scrolled content, and taking away the bar's
        // value gives its place in the view. A row at 2000 with the bar at 2007 gives -7: its
        // first 7 px are above the view.
        return riga->mapTo(area()->widget(), QPoint()).y() - area()->verticalScrollBar()->value();
    }
    // Forty assignments of Beta, the page opened and its view 7 px into b20.
    void apriSetteDentroB20() {
        entraHR();
        // Two-digit ids, b00 to b39, make text order the same as number order, which b2 and b10
        // would not.
        for (int i = 0; i < 40; ++i)
            m_incarichi.append(incarico(QStringLiteral("b%1").arg(i, 2, 10, QLatin1Char('0')),
                                        "attivo", "rspp", {"Beta"}));
        apriIncarichi();
        QWidget *riga = trova(QStringLiteral("incarico_b20"));
        ASSERT_TRUE(riga && area());
        // The odd 7 px make the check strict: a page that merely aligned b20 with the top would
        // give 0, not -7.
        area()->verticalScrollBar()->setValue(riga->mapTo(area()->widget(), QPoint()).y() + 7);
        settle();
        // A scroll bar cuts a value beyond its maximum without notice, so this confirms that there
        // was enough content below b20 to reach the position.
        ASSERT_EQ(scarto(riga), -7);
    }
    // Looks the row up again at each try, because the page may have rebuilt its rows, and waits,
    // because the position can be restored only once the rows are back.
    bool tornataSuB20() {
        return attendi([&] {
            QWidget *r = trova(QStringLiteral("incarico_b20"));
            return r && area() && scarto(r) == -7;
        });
    }
    // Counts the list reads sent so far; a difference between two counts tells whether the page
    // reloaded.
    int elenca() {
        int n = 0;
        for (const Chiamata &c : chiamate(QStringLiteral("gestisciIncarichi")))
            n += c.args.value("azione").toString() == QLatin1String("elenca");
        return n;
    }
    // The last write sent (reads left out).
    QJsonObject ultima() {
        QJsonObject out;
        for (const Chiamata &c : chiamate(QStringLiteral("gestisciIncarichi"))) {
            const QString azione = c.args.value("azione").toString();
            if (azione != QLatin1String("elenca") && azione != QLatin1String("candidati"))
                out = c.args;
        }
        return out;
    }
    // The visible popup widget named `nome` (the dialogs' bricks share names).
    QWidget *nelPopup(const QString &popup, const QString &nome) {
        // The search starts from the popup and skips hidden widgets, so a widget of the same name
        // on the page below or in a hidden part of the dialog is not taken.
        QWidget *p = trova(popup);
        if (!p)
            return nullptr;
        for (QWidget *w : p->findChildren<QWidget *>(nome))
            if (w->isVisible())
                return w;
        return nullptr;
    }
    void cliccaNelPopup(const QString &popup, const QString &nome) {
        // The click may close the dialog and destroy the button. QPointer then becomes null, and
        // the name is put back only if the widget still exists.
        QPointer<QWidget> w = nelPopup(popup, nome);
        ASSERT_TRUE(w) << nome.toStdString();
        // clicca finds its target by name alone, and names such as chip_0 may occur more than
        // once, so the chosen widget gets a unique name for the length of the click.
        w->setObjectName(QStringLiteral("__bersaglio"));
        clicca(QStringLiteral("__bersaglio"));
        if (w)
            w->setObjectName(nome);
        settle();
    }
    // Compares only the start of the message, so a test can wait for "Errore: " and then check the
    // full text, which is printed on failure.
    void attendiMessaggio(const QString &inizio) {
        ASSERT_TRUE(attendi([&] { return messaggio().startsWith(inizio); }))
            << messaggio().toStdString();
    }
};

// Covers the list in its empty, full and filtered states, which actions each row offers, and a
// revocation that the server refuses.
TEST_F(IncarichiPaginaTest, ListaVuotaFiltriEAzioni) {
    entraHR();
    apriIncarichi();
    EXPECT_EQ(testoDi("nessun_incarico"), "Nessun incarico: comincia da «+ Nuovo incarico».");
    EXPECT_TRUE(nomi("pannello_incarichi", "azienda_").isEmpty());

    // The four entries differ in what decides their buttons: waiting for the signature, active
    // with an end date, revoked, and active without an end.
    m_incarichi = {
        incarico("sospeso", "in_attesa", "rspp", {"Acme"}),
        incarico("attivo", "attivo", "medico", {"Beta"},
                 {{"al", "2026-12-31"}, {"nominaIl", "2025-06-02"}, {"studio", "Studio Rossi"}}),
        incarico("revocato", "revocato", "rls", {"Acme"}, {{"motivo", "cambio_consulente"}}),
        incarico("senzaFine", "attivo", "rspp", {"Gamma"}, {{"nominaIl", "2025-06-02"}}),
    };
    // A successful write reloads the page.
    m_scritturaRifiutata = true;
    // Filling the array does not tell the open page anything, so it is opened again to read the
    // new entries.
    apri(QStringLiteral("GestioneIncarichi"));
    ASSERT_TRUE(attendi([this] { return trova(QStringLiteral("incarico_sospeso")); }));
    EXPECT_EQ(nomi("incarico_sospeso", "nomina_").size() +
                  nomi("incarico_sospeso", "revoca_").size() +
                  nomi("incarico_sospeso", "aperture_").size(),
              3);
    // Extending needs an end date to move: only "attivo" has one, so neither the waiting row nor
    // "senzaFine" offers it.
    EXPECT_TRUE(nomi("incarico_sospeso", "proroga_").isEmpty());
    EXPECT_EQ(nomi("incarico_attivo", "proroga_"), QStringList{"proroga_attivo"});
    EXPECT_TRUE(nomi("incarico_attivo", "nomina_").isEmpty());
    EXPECT_TRUE(nomi("incarico_revocato", "revoca_").isEmpty());
    EXPECT_TRUE(nomi("incarico_revocato", "aperture_").isEmpty());
    EXPECT_TRUE(nomi("incarico_senzaFine", "proroga_").isEmpty());
    // The start date is the fixture's default, 2025-06-01, and the stored reason code appears as
    // readable words.
    EXPECT_EQ(testoDi("stato_revocato"), "revocato · dal 01/06/2025 · Cambio consulente");
    EXPECT_EQ(testoDi("stato_attivo"),
              "attivo fino al 31/12/2026 · dal 01/06/2025 · nomina 02/06/2025");
    // The filter offers "tutte" and then the companies found in the assignments; Studio Rossi
    // belongs to the group but has no assignment, so it is absent.
    EXPECT_EQ(nomi("pannello_incarichi", "azienda_"),
              (QStringList{"azienda_tutte", "azienda_Acme", "azienda_Beta", "azienda_Gamma"}));
    salvaPng(QStringLiteral("incarichi_lista"));

    clicca(QStringLiteral("figura_medico"));
    settle();
    EXPECT_TRUE(trova(QStringLiteral("incarico_attivo")));
    EXPECT_FALSE(trova(QStringLiteral("incarico_sospeso")));
    // The two filters apply together: the only "medico" entry belongs to Beta, so choosing Acme as
    // well leaves nothing, with a text different from that of an empty list.
    clicca(QStringLiteral("azienda_Acme"));
    settle();
    EXPECT_EQ(testoDi("nessun_incarico"), "Nessun incarico con questi filtri.");

    // A refused write shows its error and does not reload.
    clicca(QStringLiteral("figura_tutte"));
    settle();
    // Taken just before the revocation, so that the last check sees only the reads that the
    // refused write might cause.
    const int prima = elenca();
    clicca(QStringLiteral("revoca_sospeso"));
    ASSERT_TRUE(attendi([this] { return trova(QStringLiteral("popup_revoca_incarico")); }));
    EXPECT_FALSE(nelPopup("popup_revoca_incarico", "aziende_revoca")) << "one company: no list";
    // Enter acts as the confirm button. No reason is chosen yet, so the dialog must complain and
    // stay open for the clicks that follow.
    QTest::keyClick(trova(QStringLiteral("popup_revoca_incarico")), Qt::Key_Enter);
    attendiMessaggio("Scegli il motivo");
    cliccaNelPopup("popup_revoca_incarico", "chip_0");
    cliccaNelPopup("popup_revoca_incarico", "conferma_revoca");
    attendiMessaggio("Errore: ");
    EXPECT_EQ(messaggio(), "Errore: non ammesso");
    settle();
    EXPECT_EQ(elenca(), prima);
}

// Under two other pages the page lets go its assignments and candidates. Back
// on top it reads them again, with its filters and where it was scrolled.
TEST_F(IncarichiPaginaTest, SottoDuePagineRileggeETieneFiltriEScorrimento) {
    entraHR();
    for (int i = 0; i < 40; ++i) {
        // Two kinds of rows are mixed, so the filters have something to hide and the rows left are
        // still enough to scroll.
        m_incarichi.append(incarico(QStringLiteral("b%1").arg(i), "attivo", "rspp", {"Beta"}));
        m_incarichi.append(incarico(QStringLiteral("a%1").arg(i), "attivo", "medico", {"Acme"}));
    }
    apriIncarichi();
    clicca(QStringLiteral("figura_rspp"));
    settle();
    clicca(QStringLiteral("azienda_Beta"));
    settle();
    ASSERT_TRUE(area());
    area()->verticalScrollBar()->setValue(area()->verticalScrollBar()->maximum() / 2);
    settle();
    const int valore = area()->verticalScrollBar()->value();
    // A position of 0 would also be that of a freshly built page, and the test could then pass
    // without anything being restored.
    ASSERT_GT(valore, 0);

    ASSERT_TRUE(copriETorna(QStringLiteral("orv::GestioneIncarichiPage"), [&] {
        m_incarichi.append(incarico(QStringLiteral("nuovo"), "attivo", "rspp", {"Beta"}));
    }));
    // This entry was added only after the page had loaded, so its row proves a new read rather
    // than old rows kept alive.
    ASSERT_TRUE(attendi([this] { return trova(QStringLiteral("incarico_nuovo")); }));
    EXPECT_FALSE(trova(QStringLiteral("incarico_a0"))) << "the filters are kept";
    ASSERT_TRUE(area());
    // The raw bar value can be compared here because the added row is not expected above the view;
    // the next test covers rows that are.
    EXPECT_TRUE(attendi([&] { return area()->verticalScrollBar()->value() == valore; }))
        << area()->verticalScrollBar()->value() << " " << valore;
    salvaPng(QStringLiteral("incarichi_dopo_indietro"));
}

// The place is kept by the row at the top of the view: rows added above it
// while the page was let go do not move the view off that row.
TEST_F(IncarichiPaginaTest, SottoDuePagineTieneLaRigaInCimaConRigheAggiunteSopra) {
    // An ASSERT in a helper leaves only that helper. This wrapper stops the test too, which would
    // otherwise go on from a wrong position.
    ASSERT_NO_FATAL_FAILURE(apriSetteDentroB20());

    ASSERT_TRUE(copriETorna(QStringLiteral("orv::GestioneIncarichiPage"), [&] {
        // These ids come before b00 in text order, so the rows are expected above b20. If they
        // took 300 px in all, the bar's value would have to grow by 300 for the offset to stay at
        // -7.
        for (const char *id : {"a1", "a2", "a3"})
            m_incarichi.append(incarico(QString::fromLatin1(id), "attivo", "rspp", {"Beta"}));
    }));
    ASSERT_TRUE(attendi([this] { return trova(QStringLiteral("incarico_a3")); }));
    EXPECT_TRUE(tornataSuB20()) << "the view moved off the row it was on";
    salvaPng(QStringLiteral("incarichi_righe_sopra"));
}

// Covered again before its reads came back, the page goes back once more to
// the row it was left on, not to the top of the still-empty view.
TEST_F(IncarichiPaginaTest, CopertaDiNuovoPrimaDellaRispostaTieneLaRigaInCima) {
    ASSERT_NO_FATAL_FAILURE(apriSetteDentroB20());

    // Replies are held back before the first return, so the page comes up with no rows and is
    // covered again in that state. The position saved the first time must survive this second
    // covering.
    trattieniLetture();
    ASSERT_TRUE(copriETorna(QStringLiteral("orv::GestioneIncarichiPage")));
    settle();
    ASSERT_FALSE(trova(QStringLiteral("incarico_b20")))
        << "its reads came back before it was covered";
    // The replies are let go only during the second covering, so the rows can come back and the
    // view can be placed on b20 again.
    ASSERT_TRUE(
        copriETorna(QStringLiteral("orv::GestioneIncarichiPage"), [&] { rilasciaLetture(); }));
    EXPECT_TRUE(tornataSuB20()) << "the view moved off the row it was on";
    salvaPng(QStringLiteral("incarichi_coperta_due_volte"));
}

// Only the candidates are refused, with empty code and message, while the assignments are still
// answered. The page must nevertheless show its loading error, with a text of its own in place of
// the missing one.
TEST_F(IncarichiPaginaTest, CandidatiRifiutatiSenzaErrore) {
    m_candidatiRifiutato = true;
    entraHR();
    apriIncarichi();
    EXPECT_EQ(testoDi("errore_caricamento"),
              "Impossibile leggere gli incarichi: Exception: Lettura degli studi non riuscita");
}

// Presses the create button again and again, supplying one missing item each time, so the messages
// also fix the order of the checks: company, role, kind of person, person. The external path then
// checks the known email and the full name.
TEST_F(IncarichiPaginaTest, NuovoIncaricoMessaggiEDipendenti) {
    // For an employee the "studio" field holds the company, for a consultant the firm. Bruno
    // stands before Gina here, so the order checked later cannot come from this list.
    m_candidati = {
        QJsonObject{{"uid", "d-beta"},
                    {"nome", "Bruno Beta"},
                    {"studio", "Beta"},
                    {"email", "bruno@beta.it"},
                    {"tipo", "dipendente"}},
        QJsonObject{{"uid", "d-gamma"},
                    {"nome", "Gina Gamma"},
                    {"studio", "Gamma"},
                    {"email", "gina@gamma.it"},
                    {"tipo", "dipendente"}},
        QJsonObject{{"uid", "e-1"},
                    {"nome", "Eva Esterna"},
                    {"studio", "Studio Rossi"},
                    {"email", "eva@rossi.it"},
                    {"tipo", "consulente"}},
    };
    entraHR();
    apriIncarichi();
    clicca(QStringLiteral("nuovo_incarico"));
    ASSERT_TRUE(attendi([this] { return trova(QStringLiteral("popup_nuovo_incarico")); }));
    const QString p = QStringLiteral("popup_nuovo_incarico");
    // The firm's name is not offered.
    EXPECT_EQ(testoDi("lista_aziende").split('|').filter("Studio").size(), 0);
    EXPECT_TRUE(testoDi("crea_incarico").contains("CREA (NOMINA DA REGISTRARE)"));
    cliccaNelPopup(p, "crea_incarico");
    attendiMessaggio("Scegli almeno un'azienda");
    // The rows count only the companies offered, so with the firm left out Acme is 0, Beta 1 and
    // Gamma 2.
    cliccaNelPopup(p, "riga_selezione_2"); // Gamma
    cliccaNelPopup(p, "crea_incarico");
    attendiMessaggio("Scegli almeno una figura");
    // The roles are clicked in the opposite order to the one expected in the summary, which must
    // therefore not follow the clicks. Both lines there add up to the same 19 categories: 13 + 3 +
    // 3 and 3 + 9 + 7.
    cliccaNelPopup(p, "scegli_figura_medico");
    cliccaNelPopup(p, "scegli_figura_rspp");
    EXPECT_EQ(testoDi("accessi_figure"),
              "RSPP: tutto su 13, solo riga su 3, niente su 3 categorie.\nMedico competente: tutto "
              "su 3, solo riga su 9, niente su 7 categorie.");
    cliccaNelPopup(p, "crea_incarico");
    attendiMessaggio("Scegli: personale interno o collaboratore esterno");
    cliccaNelPopup(p, "chip_0");
    cliccaNelPopup(p, "crea_incarico");
    attendiMessaggio("Scegli la persona");
    const QStringList dipendenti = testoDi("lista_dipendenti").split('|');
    ASSERT_GE(dipendenti.size(), 2);
    EXPECT_EQ(dipendenti[0], "Gina Gamma · Gamma") << "the chosen company's employees first";
    // Eva is a consultant, so she must not appear among the internal staff even though she is in
    // the same candidates reply.
    EXPECT_FALSE(testoDi("lista_dipendenti").contains("Eva"));
    salvaPng(QStringLiteral("incarichi_nuovo_interno"));

    cliccaNelPopup(p, "chip_1");
    digita(QStringLiteral("email_esterno"), QStringLiteral(" EVA@rossi.it"));
    settle();
    EXPECT_EQ(testoDi("gia_di"),
              "Questa email è già di Eva Esterna (Studio Rossi): l'incarico va a quell'account.");
    // A single word is not enough for an external person, so the next press must ask for name and
    // surname.
    digita(QStringLiteral("nome_esterno"), QStringLiteral("Eva"));
    // Enter in a field presses "CREA", as a click does.
    QTest::keyClick(trova(QStringLiteral("nome_esterno")), Qt::Key_Return);
    attendiMessaggio("Scrivi nome e cognome");
    // A signed day turns the button into "CREA".
    cliccaNelPopup(p, "giorno_nomina");
    scegliData(QDate(2026, 1, 10));
    settle();
    // "CREA" is part of both button texts, so it is the check after this one that shows the label
    // has changed.
    EXPECT_TRUE(testoDi("crea_incarico").contains("CREA"));
    EXPECT_FALSE(testoDi("crea_incarico").contains("NOMINA DA REGISTRARE"));
    salvaPng(QStringLiteral("incarichi_nuovo_esterno"));
}

// Extends one assignment past its end date, revokes another on part of its companies, then revokes
// the first one whole. Each step uses the list as reloaded after the previous write.
TEST_F(IncarichiPaginaTest, ProrogaERevochePerAzienda) {
    m_incarichi = {
        incarico("uno", "attivo", "rspp", {"Acme"},
                 {{"al", "2026-06-30"}, {"nominaIl", "2025-06-02"}}),
        incarico("tre", "attivo", "medico", {"Gamma", "Acme", "Beta"},
                 {{"nominaIl", "2025-06-02"}}),
    };
    entraHR();
    apriIncarichi();
    clicca(QStringLiteral("proroga_uno"));
    ASSERT_TRUE(attendi([this] { return trova(QStringLiteral("popup_data_incarico")); }));
    EXPECT_EQ(testoDi("titolo_popup"), "Proroga: nuova fine");
    cliccaNelPopup("popup_data_incarico", "conferma_data");
    attendiMessaggio("Scegli la data");
    cliccaNelPopup("popup_data_incarico", "scegli_data");
    // The same day as the present end must be refused: the new end has to be later, so 30/06/2026
    // fails and 01/07/2026 below is accepted.
    scegliData(QDate(2026, 6, 30));
    settle();
    cliccaNelPopup("popup_data_incarico", "conferma_data");
    attendiMessaggio("La nuova fine deve essere dopo il 30/06/2026");
    cliccaNelPopup("popup_data_incarico", "scegli_data");
    scegliData(QDate(2026, 7, 1));
    settle();
    cliccaNelPopup("popup_data_incarico", "conferma_data");
    attendiMessaggio("Incarico prorogato");
    EXPECT_EQ(ultima().value("al").toString(), "2026-07-01");
    // The request alone does not prove a reload; the new date on the row does, since it comes from
    // the entry changed in the fake.
    ASSERT_TRUE(attendi([this] { return testoDi("stato_uno").contains("01/07/2026"); }));

    clicca(QStringLiteral("revoca_tre"));
    ASSERT_TRUE(attendi([this] { return trova(QStringLiteral("popup_revoca_incarico")); }));
    const QString p = QStringLiteral("popup_revoca_incarico");
    ASSERT_TRUE(nelPopup(p, "aziende_revoca"));
    // The rows follow the order stored in the assignment, so Gamma is the first. The companies
    // start selected, and one click takes this one out, leaving Acme and Beta to be revoked.
    cliccaNelPopup(p, "riga_selezione_0"); // Gamma off
    cliccaNelPopup(p, "chip_0");
    salvaPng(QStringLiteral("incarichi_revoca"));
    cliccaNelPopup(p, "conferma_revoca");
    attendiMessaggio("Incarico revocato su ");
    EXPECT_EQ(messaggio(), "Incarico revocato su Acme, Beta");
    // The first reason chip is sent to the server as this code, not as the text on the chip.
    EXPECT_EQ(ultima().value("motivo").toString(), "fine_incarico");

    ASSERT_TRUE(attendi([this] { return trova(QStringLiteral("revoca_uno")); }));
    settle();
    clicca(QStringLiteral("revoca_uno"));
    ASSERT_TRUE(attendi([this] { return trova(QStringLiteral("popup_revoca_incarico")); }));
    cliccaNelPopup(p, "chip_2");
    // With a single company there is no list to choose from, and the message names no company.
    cliccaNelPopup(p, "conferma_revoca");
    attendiMessaggio("Incarico revocato");
    EXPECT_EQ(messaggio(), "Incarico revocato");
}

// Checks the summary of opened documents for a person without an account, for one with openings in
// two companies, and for one with many. The records are written before sign-in.
TEST_F(IncarichiPaginaTest, AperturePerAziendaEPiuRecenti) {
    m_incarichi = {
        incarico("invitato", "attivo", "rspp", {"Acme"},
                 {{"uid", ""}, {"email", "x@y.it"}, {"invitoDaAccettare", true}}),
        incarico("uno", "attivo", "rspp", {"Acme"}, {{"nominaIl", "2025-06-02"}}),
        incarico("molti", "attivo", "medico", {"Acme"}, {{"nominaIl", "2025-06-02"}}),
    };
    const QDateTime base = romeDateTime(QDate(2025, 12, 1), QTime(8, 0));
    scrivi("apertureDocumenti/a0", {{"uid", "u-uno"},
                                    {"azienda", "Acme"},
                                    {"titolo", "DVR"},
                                    {"categoria", "valutazione_rischi"},
                                    {"azione", "scarica"},
                                    {"quando", base}});
    // Same person, but another company and a day later: if it were counted, the summary would show
    // 2 openings and 02/12/2025.
    scrivi(
        "apertureDocumenti/b0",
        {{"uid", "u-uno"}, {"azienda", "Beta"}, {"titolo", "Altro"}, {"quando", base.addDays(1)}});
    // One opening a minute from 08:00: the last, number 249, falls 4 hours and 9 minutes later, at
    // the 12:09 expected below.
    for (int i = 0; i < 250; ++i)
        scrivi(QStringLiteral("apertureDocumenti/m%1").arg(i),
               {{"uid", "u-molti"},
                {"azienda", "Acme"},
                {"titolo", QStringLiteral("Doc %1").arg(i)},
                {"quando", base.addSecs(60 * i)}});
    entraHR();
    apriIncarichi();

    clicca(QStringLiteral("aperture_invitato"));
    ASSERT_TRUE(attendi([this] { return trova(QStringLiteral("popup_aperture")); }));
    EXPECT_EQ(testoDi("riassunto_aperture"), "Nessuna apertura di documenti personali registrata.");
    // A click outside closes the popup, so the next wait cannot be satisfied by the one already
    // open.
    clicca(QStringLiteral("fuori_popup"));
    settle();

    clicca(QStringLiteral("aperture_uno"));
    ASSERT_TRUE(attendi([this] { return trova(QStringLiteral("popup_aperture")); }));
    EXPECT_EQ(testoDi("riassunto_aperture"), "1 aperture · ultimo accesso 01/12/2025 08:00")
        << "HR sees only its own company's openings";
    clicca(QStringLiteral("fuori_popup"));
    settle();

    clicca(QStringLiteral("aperture_molti"));
    ASSERT_TRUE(attendi([this] { return trova(QStringLiteral("popup_aperture")); }));
    EXPECT_EQ(testoDi("riassunto_aperture"), "250 aperture · ultimo accesso 01/12/2025 12:09");
    // The first row must be the newest opening, number 249, although it was written last; the '|'
    // is the separator that testoDi puts between labels.
    EXPECT_TRUE(testoDi("apertura_0").startsWith("Doc 249|"));
    salvaPng(QStringLiteral("incarichi_aperture"));
}

} // namespace
