/*
 * Exercises the regulatory page inside the program, and the reserved texts shown to accounts
 * without access. Tests store categories, lists, checks and proposals, open the page as the
 * administrator and read its widgets by object name. The fake server functions both reply and
 * change stored documents, and the page is expected to follow those documents while it is open.
 * Seeding therefore usually comes before opening, and later writes test the live update.
 */
#include "amministrazione/aggiornamenti_normativi_page.h"
#include "amministrazione/gestione_incarichi_page.h"
#include "platform/desktop/link_opener.h"
#include "tessel_flow/widgets/tessel_flow_drop_down.h"
#include "tests/app/amministrazione/gestore_fixture.h"

#include <QPushButton>

using namespace orv;
using namespace orv::test;

namespace {

const QString kRotta = QStringLiteral("AggiornamentiNormativi");

// The regulatory page on the administrator's program, with the check's
// server functions writing what the server would.
class NormativaTest : public GestoreTest {
public:
    void SetUp() override {
        GestoreTest::SetUp();
        // The reply alone feeds the message after the click. The stored run, stamped with the test
        // clock, is what turns the button into its busy text and disables it.
        rispondi(QStringLiteral("controllaNormativa"), [this](const QJsonObject &) {
            scriviDopo(QStringLiteral("controlliNormativi/nuovo"),
                       {{"quando", m_clock.now()}, {"esito", "inCorso"}});
            return successo(QJsonObject{{"esito", "inCorso"}, {"proposte", 2}});
        });
        rispondi(QStringLiteral("applicaPropostaNormativa"), [this](const QJsonObject &a) {
            const QString id = a.value("propostaId").toString();
            if (id == QLatin1String("rifiutata"))
                return fallimento(QStringLiteral("failed-precondition"),
                                  QStringLiteral("già decisa"));
            // Writing the new stato is what takes the proposal out of the open list, as the real
            // decision would; the reply itself carries only an ok.
            scriviDopo(
                QStringLiteral("proposteNormative/") + id,
                {{"stato", a.value("azione").toString() == QLatin1String("applica") ? "applicata"
                                                                                    : "scartata"}});
            return successo(QJsonObject{{"ok", true}});
        });
    }
    // Four items in two categories, with sources for Antincendio and DVR only, which gives the
    // count of 2 without source. The second category is written last but has ordine 0, so it heads
    // the table. Its document id also differs from its categoria field.
    void categorie() {
        scrivi("docCategorie/formazione",
               {{"categoria", "formazione"},
                {"label", "Formazione"},
                {"ordine", 1},
                {"sottocategorie", QStringList{"Antincendio", "Primo soccorso", "Preposti"}},
                {"obbligatorie", QStringList{"*"}},
                {"fascicolo", QStringList{"x:Antincendio|Primo soccorso"}},
                {"periodicitaMesi", QVariantMap{{"Antincendio", 60}}},
                {"minimiAzienda", QVariantMap{{"Antincendio", 0}, {"Preposti", 2}}},
                {"fonti", QVariantMap{{"Antincendio", "DM 2 settembre 2021"}}},
                {"incarichiPerTutte", QStringList{"Preposti"}}});
        scrivi("docCategorie/valutazione",
               {{"categoria", "valutazione_rischi"},
                {"label", "Valutazione rischi"},
                {"ordine", 0},
                {"perAzienda", true},
                {"sottocategorie", QStringList{"DVR"}},
                {"senzaScadenza", QStringList{"DVR"}},
                {"fonti", QVariantMap{{"DVR", "D.Lgs. 81/08 art. 28"}}}});
    }
    // The map is taken by value, so the caller's copy is untouched, and the two named arguments
    // overwrite entries of the same name in it.
    void controllo(const QString &id, const QDateTime &quando, const QString &esito,
                   QVariantMap altro = {}) {
        altro.insert("quando", quando);
        altro.insert("esito", esito);
        scrivi("controlliNormativi/" + id, altro);
    }
    AggiornamentiNormativiPage *pagina() {
        return qobject_cast<AggiornamentiNormativiPage *>(paginaCorrente());
    }
    // Categories and lists must be stored before this call when a test expects them on first
    // display. The header is awaited because it appears only once the page has its data. An ASSERT
    // needs a void function and leaves only this helper, not the test that called it.
    void apriPagina() {
        entraGestore();
        apri(kRotta);
        ASSERT_TRUE(attendi([this] { return trova(QStringLiteral("testata_normativa")); }));
        settle();
    }
    // Gives a label's or button's own text; for any other widget it joins the texts of all labels
    // inside it with "|", so a table row can be matched as one string such as "DVR|non scade". A
    // missing widget gives an empty string, which lets waiting conditions call it before the
    // widget exists.
    QString testo(const QString &nome) {
        QWidget *w = trova(nome);
        if (auto *l = qobject_cast<QLabel *>(w))
            return l->text();
        if (auto *b = qobject_cast<QPushButton *>(w))
            return b->text();
        QStringList t;
        if (w)
            for (QLabel *l : w->findChildren<QLabel *>())
                t << l->text();
        return t.join(QLatin1Char('|'));
    }
    // False also when the widget is missing, so a negative check means something only beside a
    // check of the widget's text.
    bool arancione(const QString &nome) {
        QWidget *w = trova(nome);
        return w && w->property("evidenza").toBool();
    }
    QString intervalloMostrato() {
        auto *d = trova<DropDownBox>(QStringLiteral("intervallo"));
        return d ? d->shownText() : QString();
    }
};

TEST_F(NormativaTest, SenzaControlliPillArancioniETabella) {
    categorie();
    liste("TUTTE");
    apriPagina();
    EXPECT_EQ(testo("pill_ultimo"), "nessun controllo finora");
    EXPECT_EQ(testo("pill_prossimo"), "da fare");
    EXPECT_TRUE(arancione("pill_ultimo"));
    EXPECT_TRUE(arancione("pill_prossimo"));
    EXPECT_TRUE(trova("chiedi_controllo")->isEnabled());
    EXPECT_EQ(testo("chiedi_controllo"), "★  Chiedi a Sibe un controllo");
    EXPECT_EQ(testo("senza_fonte"), "2 voci senza fonte: Sibe parte comunque, ma con la fonte "
                                    "annotata sa cosa verificare.");
    EXPECT_EQ(testo("titolo_proposte"), "Nessuna proposta aperta");
    // No interval is stored in the lists, so this is the page's default.
    EXPECT_EQ(intervalloMostrato(), "6 mesi");
    const QString prima = testo("tabella_normativa");
    // The beginning is matched, not just the content, to fix that the category with ordine 0 comes
    // first.
    EXPECT_TRUE(prima.startsWith("Valutazione rischi|documento aziendale|DVR|non scade"))
        << prima.toStdString();
    EXPECT_TRUE(prima.contains("Antincendio|60 mesi|obbligo per tutti|fascicolo|mai rosso"));
    // A minimum of 2 is written out per company, whereas the 0 of Antincendio above reads "mai
    // rosso".
    EXPECT_TRUE(prima.contains("Preposti|dal documento|obbligo per tutti|min 2/azienda|per tutte|"
                               "fonte mancante"));
    salvaPng(QStringLiteral("normativa_senza_controlli"));
}

TEST_F(NormativaTest, NonAmministratoreNonApreLetture) {
    account(QStringLiteral("hr@acme.it"),
            {{"azienda", "Acme"}, {"livelloGestione", "QuadroHR"}, {"numeroID", 2}});
    avvia();
    accedi(QStringLiteral("hr@acme.it"));
    // The page is built directly, without the program's navigation, so its own check of the
    // signed-in account is what gets tested. The count of open reads proves that it stops before
    // asking for data, not merely that it hides the result.
    auto pagina = std::make_unique<AggiornamentiNormativiPage>();
    pagina->resize(900, 600);
    pagina->show();
    settle();
    auto *l = pagina->findChild<QLabel *>(QStringLiteral("sezione_riservata"));
    ASSERT_TRUE(l);
    EXPECT_EQ(l->text(), "Sezione riservata al Gestore piattaforma");
    EXPECT_EQ(pagina->lettureAperte(), 0);
    EXPECT_FALSE(pagina->findChild<QWidget *>(QStringLiteral("testata_normativa")));
}

// An employee sees only the reserved texts of both pages.
TEST_F(NormativaTest, DipendenteVedeSoloIlTestoRiservato) {
    account(QStringLiteral("dip@acme.it"),
            {{"azienda", "Acme"}, {"livelloGestione", "Dipendente"}, {"numeroID", 3}});
    avvia();
    accedi(QStringLiteral("dip@acme.it"));
    // Counted after sign-in, so that calls made by signing in are not blamed on the page.
    const int prima = int(m_functions->calls().size());
    auto incarichi = std::make_unique<GestioneIncarichiPage>();
    incarichi->resize(900, 600);
    incarichi->show();
    settle();
    auto *l = incarichi->findChild<QLabel *>(QStringLiteral("pagina_riservata"));
    ASSERT_TRUE(l);
    EXPECT_EQ(l->text(), "Pagina riservata all'ufficio del personale");
    EXPECT_FALSE(incarichi->findChild<QWidget *>(QStringLiteral("titolo_pagina")));
    EXPECT_EQ(m_functions->calls().size(), prima) << "nothing is asked of the server";
}

// A stored interval of 4 is used for the date even though the box shows 6: from 1 December 2025
// four months lead to 1 April 2026, where six would give 1 June. The failed attempt of 10 January
// is newer, but the advised date and the summary still come from the last successful check.
TEST_F(NormativaTest, IntervalloDi4EFallimentoDopoUnSuccesso) {
    categorie();
    liste("TUTTE", {{"intervalloControlloNormativaMesi", 4}});
    const QDateTime ok = romeDateTime(QDate(2025, 12, 1), QTime(10, 0));
    controllo(
        "c1", ok, "ok",
        {{"proposte", 1}, {"ricercheWeb", 3}, {"costoUsd", 0.5}, {"sintesi", "Tutto in ordine"}});
    controllo("c2", romeDateTime(QDate(2026, 1, 10), QTime(8, 0)), "errore",
              {{"motivo", "quota esaurita"}});
    apriPagina();
    EXPECT_EQ(intervalloMostrato(), "6 mesi");
    EXPECT_EQ(testo("pill_prossimo"), "prossimo consigliato il 01/04/2026");
    EXPECT_FALSE(arancione("pill_prossimo"));
    EXPECT_EQ(testo("sintesi"), "1 proposta · 3 ricerche · 0,50 $ — Tutto in ordine");
    EXPECT_EQ(testo("tentativo_fallito"),
              "L'ultimo tentativo (10/01/2026) non è riuscito: quota esaurita");
    salvaPng(QStringLiteral("normativa_tentativo_fallito"));

    // A success newer than the failure removes the failure notice, and it arrives while the page
    // is open, so no reopening is needed.
    controllo("c3", romeDateTime(QDate(2026, 1, 12), QTime(8, 0)), "ok");
    ASSERT_TRUE(attendi([this] { return !trova(QStringLiteral("tentativo_fallito")); }));
    EXPECT_EQ(testo("pill_ultimo"), "ultimo controllo il 12/01/2026");
}

TEST_F(NormativaTest, ControlloInCorsoEAvvio) {
    categorie();
    liste("TUTTE");
    apriPagina();
    clicca(QStringLiteral("chiedi_controllo"));
    ASSERT_TRUE(attendi([this] { return trova(QStringLiteral("dialog_title")); }));
    EXPECT_EQ(testo("dialog_title"), "Chiedere a Sibe un controllo?");
    clicca(QStringLiteral("dialog_confirm"));
    ASSERT_TRUE(attendi([this] { return messaggio().startsWith("Controllo avviato"); }));
    EXPECT_EQ(messaggio(), "Controllo avviato: Sibe lavora sul server, le proposte compaiono qui "
                           "quando ha finito (qualche minuto). Puoi cambiare pagina.");
    // One confirmed dialog must lead to exactly one request.
    EXPECT_EQ(chiamate(QStringLiteral("controllaNormativa")).size(), 1);
    // The server's stored run keeps the page busy.
    ASSERT_TRUE(attendi([this] {
        return testo("chiedi_controllo").startsWith("Sibe sta consultando le norme dal ");
    }));
    // The time shown is the quando of the stored run, which the fake function took from the test
    // clock.
    EXPECT_EQ(testo("chiedi_controllo"),
              "Sibe sta consultando le norme dal 15/01/2026 10:00… (puoi cambiare pagina)");
    EXPECT_FALSE(trova("chiedi_controllo")->isEnabled());
    EXPECT_FALSE(trova("intervallo")->isEnabled());
    salvaPng(QStringLiteral("normativa_in_corso"));
}

// Three open proposals differ in their source: none, one whose address is not a web page, and one
// with a web address. The fourth is already applied and must not be counted.
TEST_F(NormativaTest, ProposteFontiEDecisioni) {
    categorie();
    liste("TUTTE");
    scrivi("proposteNormative/senza", {{"stato", "aperta"},
                                       {"categoria", "formazione"},
                                       {"voce", "Antincendio"},
                                       {"campo", "periodicitaMesi"},
                                       {"valoreAttuale", 60},
                                       {"valoreProposto", 36}});
    scrivi("proposteNormative/js",
           {{"stato", "aperta"},
            {"categoria", "formazione"},
            {"voce", "Preposti"},
            {"campo", "fascicolo"},
            {"confidenza", "media"},
            {"fonte", QVariantMap{{"norma", "Circolare"}, {"url", "javascript:alert(1)"}}}});
    scrivi("proposteNormative/web",
           {{"stato", "aperta"},
            {"categoria", "formazione"},
            {"voce", "Primo soccorso"},
            {"campo", "minimiAzienda"},
            {"confidenza", "alta"},
            {"valoreProposto", 0},
            {"motivazione", "Nessun minimo di legge"},
            {"fonte", QVariantMap{{"norma", "DM 388/2003"},
                                  {"articolo", "art. 3"},
                                  {"url", "https://www.normattiva.it/dm388"}}}});
    scrivi("proposteNormative/chiusa", {{"stato", "applicata"}, {"categoria", "a"}});
    apriPagina();
    ASSERT_TRUE(attendi([this] { return testo("titolo_proposte") == "3 proposte da rivedere"; }));
    EXPECT_EQ(testo("fonte_senza"), "fonte non indicata");
    EXPECT_FALSE(trova("fonte_senza")->property("link").toBool());
    // Both values go through the wording of their field, so the numbers 60 and 36 appear as
    // months.
    EXPECT_EQ(testo("valori_senza"), "60 mesi  →  36 mesi");
    EXPECT_EQ(testo("fonte_js"), "Circolare");
    // The name of the norm is still shown, but only as plain text, and the click that follows must
    // not even request an opening.
    EXPECT_FALSE(trova("fonte_js")->property("link").toBool());
    clicca(QStringLiteral("fonte_js"));
    EXPECT_TRUE(m_link->requested().isEmpty());
    EXPECT_TRUE(trova("fonte_web")->property("link").toBool());
    clicca(QStringLiteral("fonte_web"));
    ASSERT_TRUE(attendi([this] { return !m_link->opened().isEmpty(); }));
    EXPECT_EQ(m_link->opened().first().toString(), "https://www.normattiva.it/dm388");
    salvaPng(QStringLiteral("normativa_proposte"));

    // Covers the full round: the click calls the function, the function marks the document as
    // applied, and the page drops the row and recounts from 3 to 2. The proposed 0 appears in the
    // message in its worded form.
    clicca(QStringLiteral("applica_web"));
    ASSERT_TRUE(attendi([this] { return messaggio().startsWith("Applicata: "); }));
    EXPECT_EQ(messaggio(), "Applicata: formazione / Primo soccorso, minimo per azienda = nessuno "
                           "(mai rosso)");
    ASSERT_TRUE(attendi([this] { return testo("titolo_proposte") == "2 proposte da rivedere"; }));
    EXPECT_FALSE(trova("proposta_web"));
    const QList<Chiamata> c = chiamate(QStringLiteral("applicaPropostaNormativa"));
    ASSERT_EQ(c.size(), 1);
}

TEST_F(NormativaTest, LetturaDelleCategorieFallita) {
    categorie();
    // Signing in comes before the fault is switched on, so that only reads opened afterwards are
    // refused. The usual opening helper cannot serve here, since it waits for a header that must
    // not appear.
    entraGestore();
    falliscanoAscolti(QStringLiteral("permission-denied"));
    apri(kRotta);
    ASSERT_TRUE(attendi([this] {
        // Hidden labels are skipped, so the text counts only when the user can see it.
        for (QLabel *l : paginaCorrente()->findChildren<QLabel *>())
            if (l->isVisible() &&
                l->text() == QLatin1String("Lettura non riuscita. Riprova ad aprire la pagina."))
                return true;
        return false;
    }));
    EXPECT_FALSE(trova(QStringLiteral("testata_normativa")));
}

TEST_F(NormativaTest, SenzaVociEIntervalloRifiutato) {
    // A category with no items produces no rows, so the table shows its empty text even though a
    // document exists.
    scrivi("docCategorie/vuota", {{"categoria", "vuota"}, {"label", "Vuota"}});
    liste("TUTTE");
    apriPagina();
    EXPECT_EQ(testo("tabella_vuota"), "Nessuna categoria in docCategorie.");
    // The fault is set once the page is open, so it hits the saving of the interval and not the
    // loading.
    m_db->faults().failBatchWrite = 1;
    m_db->faults().writeErrorCode = QStringLiteral("permission-denied");
    clicca(QStringLiteral("intervallo"));
    auto *d = trova<DropDownBox>(QStringLiteral("intervallo"));
    ASSERT_TRUE(d);
    clicca(QStringLiteral("dropdown_option_2"));
    ASSERT_TRUE(attendi([this] { return messaggio().startsWith("Errore: "); }));
    m_db->faults().failBatchWrite = 0;
    // Both sides are checked after the refusal: nothing was stored, and the box returns from the
    // picked option to the default instead of showing a value that was not saved.
    EXPECT_TRUE(leggi(percorsoListe("TUTTE")).value("intervalloControlloNormativaMesi").isNull());
    ASSERT_TRUE(attendi([this] { return intervalloMostrato() == "6 mesi"; }));
}

} // namespace
