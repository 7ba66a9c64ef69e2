/*
 * Drives the page where proposed documents are corrected, confirmed or discarded, first through
 * its plain rules and then through the running page. A proposal written to documentiProposti
 * reaches the page through a listener and becomes a row; a correction is written back to the same
 * record, and a decision goes out as a server call whose fake answer changes the database, so that
 * the row closes. Tests set m_uid before writing proposals, open the page, and call mostraRighe
 * before they touch a row. Delays pass when the test clock is advanced, not in real time.
 */
#include "backend/schema/util/firestore_util.h"
#include "rspp/archivista/lista_revisione.h"
#include "rspp/archivista/revisione_archivista_page.h"
#include "rspp/popup_mattoni/popup_bricks.h"
#include "tessel_flow/router/nav.h"
#include "tests/app/rspp/archivio_pagina_test.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollBar>

namespace orv::test {
namespace {

using namespace std::chrono_literals;

// The review page over proposals written as the assistant's server writes
// them; a fake "confermaDocumentoProposto" files the document and closes the
// proposal, or refuses the ids in `m_rifiuti`.
class RevisioneTest : public ArchivioPaginaTest {
protected:
    void SetUp() override {
        ArchivioPaginaTest::SetUp();
        // Given the lowest order so that it would head the list of categories if the page did not
        // leave it out.
        categoria(QStringLiteral("assenza"), QStringLiteral("Assenze"), false, {{"ordine", 0}});
        categoria(QStringLiteral("dvr"), QStringLiteral("DVR"), true, {{"ordine", 1}});
        categoria(QStringLiteral("formazione"), QStringLiteral("Formazione"), false,
                  {{"ordine", 2},
                   {"sottocategorie", QVariantList{"antincendio", "primo_soccorso"}},
                   {"senzaScadenza", QVariantList{"antincendio"}}});
        // No `ordine`: counts as 0.
        categoria(QStringLiteral("contratti"), QStringLiteral("Contratti"), false);
        // The handler reads m_rifiuti and m_ritardo at the time of the call, so a test can change
        // both after the page is open.
        rispondi(QStringLiteral("confermaDocumentoProposto"),
                 [this](const QJsonObject &args) { return decidi(args); });
    }

    // A proposal of Acme as the server leaves it; `campi` and `proposta`
    // replace the defaults (a null value removes the key).
    QVariantMap datiProposta(const QString &id, const QVariantMap &campi = {},
                             const QVariantMap &proposta = {}) {
        // The defaults form a complete proposal: "dvr" is a company category, so no person is
        // needed, and title, company and emission date are filled in. A test spoils just the field
        // it is about.
        QVariantMap p{{"categoria", "dvr"}, {"titolo", "DVR " + id},
                      {"azienda", "Acme"},  {"dataEmissione", "2025-03-05"},
                      {"confidenza", 0.9},  {"note", ""}};
        for (auto it = proposta.cbegin(); it != proposta.cend(); ++it) {
            if (it.value().isNull())
                p.remove(it.key());
            else
                p.insert(it.key(), it.value());
        }
        // Each call moves creatoIl on by 60 seconds through m_ordine, so a proposal written later
        // is newer and stands higher in the list. Writing the same id again also gives it a later
        // time.
        QVariantMap d{{"stato", "daRivedere"},
                      {"nomeFile", id + ".pdf"},
                      {"aziende", QStringList{"Acme"}},
                      {"azienda", "Acme"},
                      {"caricatoDa", m_uid},
                      {"percorsoStorage", "rspp/Acme/1_" + id + ".pdf"},
                      {"origine", "app"},
                      {"creatoIl", giorno(2026, 1, 10).addSecs(m_ordine++ * 60)},
                      {"proposta", p}};
        for (auto it = campi.cbegin(); it != campi.cend(); ++it) {
            if (it.value().isNull())
                d.remove(it.key());
            else
                d.insert(it.key(), it.value());
        }
        return d;
    }
    void proposta(const QString &id, const QVariantMap &campi = {},
                  const QVariantMap &proposta = {}) {
        scrivi(QStringLiteral("documentiProposti/") + id, datiProposta(id, campi, proposta));
    }

    // The stored `proposta` map of a proposal.
    QVariantMap salvata(const QString &id) {
        return leggi(QStringLiteral("documentiProposti/") + id).value("proposta").toMap();
    }

    Risposta decidi(const QJsonObject &args) {
        const QString id = args.value("propostaId").toString();
        // A refusal returns before anything is written, so the proposal stays open and its row
        // stays on the page.
        if (m_rifiuti.contains(id))
            return fallimento(QStringLiteral("failed-precondition"), m_rifiuti.value(id),
                              m_ritardo);
        const bool conferma = args.value("azione").toString() == QLatin1String("conferma");
        // Filing the document and closing the proposal go into one batch. The new document takes
        // the id of the proposal, which is how tests find it: proposal p2 ends up in documenti/p2.
        db::WriteBatch batch = m_db->batch();
        if (conferma) {
            const QJsonObject s = args.value("scelta").toObject();
            QVariantMap doc{{"azienda", s.value("azienda").toString()},
                            {"categoria", s.value("categoria").toString()},
                            {"sottocategoria", s.value("sottocategoria").toString()},
                            {"titolo", s.value("titolo").toString()},
                            {"userId", s.value("userId").toString()}};
            batch.set(db::DocumentReference(QStringLiteral("documenti/") + id),
                      mapToFirestore(doc));
        }
        batch.set(db::DocumentReference(QStringLiteral("documentiProposti/") + id),
                  mapToFirestore({{"stato", conferma ? "confermato" : "scartato"}}), {true});
        // The commit is neither awaited nor checked here. Tests wait for its effect instead,
        // usually for the row to go away.
        static_cast<void>(batch.commit());
        return successo(QJsonObject{{"ok", true}}, m_ritardo);
    }

    // Rita opens the page; waits until it shows its list or its empty text.
    RevisioneArchivistaPage *apriRevisione(int larghezza = 1280) {
        // The order matters: the application must be running before Rita signs in, and she must be
        // signed in before the route is pushed. A null result means that the page did not open, so
        // callers wrap the call in an ASSERT.
        avvia(larghezza);
        accedi(kRspp);
        m_app->router()->pushNamed(QStringLiteral("RevisioneArchivista"));
        if (!attendiPagina(QStringLiteral("orv::RevisioneArchivistaPage")))
            return nullptr;
        // Any of the three ends the wait: the empty text, the heading or the error. The result is
        // not checked, and a heading does not promise that the rows are built yet, so mostraRighe
        // has its own wait.
        attendi([this] {
            return trova(QStringLiteral("revisione_vuota")) ||
                   trova(QStringLiteral("intestazione_revisione")) ||
                   trova(QStringLiteral("errore_lettura_testo"));
        });
        return revisione();
    }
    RevisioneArchivistaPage *revisione() const {
        return qobject_cast<RevisioneArchivistaPage *>(paginaCorrente());
    }
    RigaRevisione *riga(const QString &id) const {
        return trova<RigaRevisione>(QStringLiteral("riga_") + id);
    }
    // Only the rows near the view exist: one further down is scrolled to, as
    // the user would, and the view then goes back to the top.
    bool mostraRighe(const QStringList &ids) {
        // The condition is tried again until the ids are found, since a proposal may not have
        // reached the model yet. Scrolling to one row can drop another, so success means that each
        // row was reached in turn, not that they exist together; tests that use several rows at
        // once keep the list short.
        const bool tutte = attendi([&] {
            for (const QString &id : ids) {
                if (!riga(id) && !scorriA(id))
                    return false;
            }
            return true;
        });
        if (RevisioneArchivistaPage *pagina = revisione())
            pagina->lista()->vista()->verticalScrollBar()->setValue(0);
        return tutte;
    }
    bool scorriA(const QString &id) {
        RevisioneArchivistaPage *pagina = revisione();
        if (!pagina)
            return false;
        ui::LongListView *vista = pagina->lista()->vista();
        // The search goes through the model and its row keys, because a row far from the view has
        // no widget to look for. An id that has not arrived yet gives false, and the caller tries
        // again.
        for (int r = 0; r < vista->model()->rowCount(); ++r) {
            if (vista->model()->index(r, 0).data(ui::kRowKeyRole).toString() == id) {
                vista->scrollToRow(r);
                return riga(id) != nullptr;
            }
        }
        return false;
    }
    // The text of a label, or of the first label with a text inside a widget.
    QString testo(const QString &nome) const {
        if (auto *l = trova<QLabel>(nome))
            return l->text();
        if (QWidget *w = trova(nome)) {
            for (QLabel *l : w->findChildren<QLabel *>()) {
                if (!l->text().isEmpty())
                    return l->text();
            }
        }
        // A visible marker instead of an empty text, so a failed comparison tells a widget that is
        // not there from a label with nothing in it.
        return QStringLiteral("(assente)");
    }
    // Gives an empty text when the row has no warning. Tests wait for it to become non-empty,
    // since the warning about a duplicate appears once the archive has been read.
    QString avviso(const QString &id) const {
        QWidget *box = trova(QStringLiteral("avviso_") + id);
        auto *l = box ? box->findChild<QLabel *>(QStringLiteral("testo_avviso")) : nullptr;
        return l ? l->text() : QString();
    }
    BottoneRevisione *bottone(const QString &nome) const { return trova<BottoneRevisione>(nome); }
    DropDownBox *tendina(const QString &nome) const { return trova<DropDownBox>(nome); }
    QStringList opzioni(const QString &nome) const {
        QStringList out;
        if (DropDownBox *d = tendina(nome))
            for (int i = 0; i < d->optionCount(); ++i)
                out << d->optionLabel(i);
        return out;
    }
    // The index is the position in the open list, as opzioni returns it: for the companies Acme
    // and Beta, 1 means Beta. The list must be opened first, because the option widgets are looked
    // up by name after that click.
    void scegli(const QString &nome, int indice) {
        clicca(nome);
        clicca(QStringLiteral("dropdown_option_%1").arg(indice));
        settle();
    }

    // Set it before the first call of proposta, which copies it into caricatoDa.
    QString m_uid;
    int m_ordine = 0;
    // Maps the id of a proposal to the message its refusal carries. An id that is not in here is
    // accepted.
    QHash<QString, QString> m_rifiuti;
    // How long the server takes to answer. At zero nothing has to be advanced; otherwise the
    // answer comes when m_clock has moved that far.
    std::chrono::milliseconds m_ritardo{0};
};

// ------------------------------------------------------------------ the rules

TEST(RegoleRevisione, MessaggiDellaListaEDiConfermaTutti) {
    EXPECT_EQ(intestazioneRevisione(1), "1 documento proposto da Sibe");
    EXPECT_EQ(intestazioneRevisione(3), "3 documenti proposti da Sibe");
    // "inviate" counts the rows sent, refused ones included, and the archived number is what
    // remains: 3 sent with 1 reason gives 2. With several reasons just the first is shown, and
    // when nothing was refused the shorter sentence is used.
    struct Caso {
        const char *nome;
        int inviate;
        QStringList motivi;
        QString atteso;
    } casi[] = {
        {"uno", 1, {}, "1 documento archiviato"},
        {"tre", 3, {}, "3 documenti archiviati"},
        {"uno rifiutato su tre", 3, {"R"}, "2 archiviati, 1 rifiutati: R"},
        {"il primo motivo", 2, {"primo", "secondo"}, "0 archiviati, 2 rifiutati: primo"},
    };
    for (const Caso &c : casi)
        EXPECT_EQ(esitoConfermaTutte(c.inviate, c.motivi), c.atteso) << c.nome;
}

// Takes the fields as they are, without the conversion of comeLetto; that is enough here because
// none of the users carries a list.
UsersRecord utente(const QString &uid, const QVariantMap &campi) {
    return UsersRecord(db::DocumentReference(QStringLiteral("users/") + uid), campi);
}

TEST(RegoleRevisione, DipendentiPerCognomeGliOperativiPrima) {
    // Bianchi would come first by surname, but u2 is switched off, and those no longer active
    // follow the others. The order is therefore Rossi, Verdi, Bianchi, and u9 of Beta is left out.
    const QList<UsersRecord> utenti{
        utente("u3", {{"azienda", "Acme"}, {"name", "Carla"}, {"surname", "Verdi"}}),
        utente("u2",
               {{"azienda", "Acme"}, {"name", "Bruno"}, {"surname", "Bianchi"}, {"onOff", false}}),
        utente("u9", {{"azienda", "Beta"}, {"name", "Dario"}, {"surname", "Neri"}}),
        utente("u1", {{"azienda", "Acme"}, {"name", "Anna"}, {"surname", "Rossi"}}),
    };
    QStringList ids;
    const QList<UsersRecord> acme = dipendentiPer(utenti, QStringLiteral("Acme"));
    for (const UsersRecord &u : acme)
        ids << u.reference().id();
    EXPECT_EQ(ids, (QStringList{"u1", "u3", "u2"}));
    EXPECT_EQ(dipendentiPer(utenti, std::nullopt).size(), 4) << "without a company: all";

    // An empty id is a document of the company itself. An id that is not found in the given list
    // is shown as it stands, which keeps a wrong value visible instead of hiding it.
    struct Caso {
        QString id;
        QString atteso;
    } casi[] = {
        {"", "documento aziendale"},
        {"u1", "Anna Rossi"},
        {"u2", "Bruno Bianchi · non operativo"},
        {"u9", "u9"}, // of another company: not among the employees
        {"sconosciuto", "sconosciuto"},
    };
    for (const Caso &c : casi)
        EXPECT_EQ(nomeDip(c.id, acme), c.atteso) << c.id.toStdString();
}

TEST(RegoleRevisione, CorrezioniDellaRiga) {
    const DocCategorieRecord formazione(
        db::DocumentReference(QStringLiteral("docCategorie/formazione")),
        {{"categoria", "formazione"},
         {"sottocategorie", QVariantList{"antincendio", "primo_soccorso"}},
         {"senzaScadenza", QVariantList{"antincendio"}}});
    // Every correction below starts from this same proposal and returns a changed copy, so one
    // check does not influence the next.
    PropostaSibe p;
    p.azienda = "Acme";
    p.categoria = "dvr";
    p.sottocategoria = "vecchia";
    p.userId = "u1";
    p.titolo = "Salvato";
    p.dataScadenza = "2027-01-01";

    // A person belongs to a company, so changing the company drops the chosen person. In the same
    // way a new category drops the subcategory, while the person stays.
    const PropostaSibe azienda = conAzienda(p, "Beta");
    EXPECT_EQ(azienda.azienda, "Beta");
    EXPECT_FALSE(azienda.userId);
    const PropostaSibe categoria = conCategoria(p, formazione);
    EXPECT_EQ(categoria.categoria, "formazione");
    EXPECT_FALSE(categoria.sottocategoria);
    EXPECT_EQ(categoria.userId, "u1");
    EXPECT_FALSE(conSottocategoria(p, "antincendio", formazione).dataScadenza) << "never expires";
    EXPECT_EQ(conSottocategoria(p, "primo_soccorso", formazione).dataScadenza, "2027-01-01");
    // The empty id is the choice "documento aziendale" and is stored as no person at all.
    EXPECT_FALSE(conDipendente(p, "").userId);
    // Dates are kept as text in year, month, day order with leading zeros, and choosing no date
    // removes the value.
    EXPECT_EQ(conData(p, CampoData::emissione, QDate(2024, 3, 5)).dataEmissione, "2024-03-05");
    EXPECT_FALSE(conData(p, CampoData::scadenza, std::nullopt).dataScadenza);
    // The text in the field replaces the saved title "Salvato" after trimming. When nothing is
    // left the title becomes absent and does not fall back to the saved one.
    EXPECT_EQ(propostaCorrente(p, "  Scritto ").titolo, "Scritto");
    EXPECT_FALSE(propostaCorrente(p, "   ").titolo) << "a blank field: no title";
}

TEST(RegoleRevisione, AziendeDellaPaginaLePrimeTrenta) {
    QList<PropostaDocumento> proposte(2);
    proposte[0].aziende = {"Zeta", "Acme"};
    proposte[1].aziende = {"Acme", "Beta"};
    QStringList perimetro;
    for (int i = 0; i < 30; ++i)
        perimetro << QStringLiteral("P%1").arg(i, 2, 10, QLatin1Char('0'));
    // Companies of the proposals come first, in the order they are met and without repeats: Zeta,
    // Acme, Beta. The perimeter fills the other 27 places, P00 to P26, so the last three of its 30
    // names are cut off.
    const QStringList aziende = aziendeRevisione(proposte, perimetro);
    ASSERT_EQ(aziende.size(), 30);
    EXPECT_EQ(aziende.mid(0, 4), (QStringList{"Zeta", "Acme", "Beta", "P00"}));
    EXPECT_EQ(aziende.last(), "P26");
}

// ------------------------------------------------------------------ the page

TEST_F(RevisioneTest, SenzaProposteSoloIlTestoVuoto) {
    m_uid = rspp();
    ASSERT_TRUE(apriRevisione());
    EXPECT_EQ(testo("revisione_vuota"),
              "Niente da rivedere.\nCarica i documenti con Sibe dall'Archivio documenti.");
    EXPECT_FALSE(trova("intestazione_revisione"));
    EXPECT_FALSE(trova("conferma_tutti"));
    EXPECT_EQ(testo("titolo_pagina"), "Da rivedere");
    EXPECT_EQ(trova("revisione_indietro")->toolTip(), "Indietro");
    salvaPng("revisione_vuota");

    // Asks just that another page is shown, whichever that is.
    clicca("revisione_indietro");
    EXPECT_NE(paginaMostrata(), "orv::RevisioneArchivistaPage");
}

TEST_F(RevisioneTest, UnaPropostaLaSuaIntestazioneERighe) {
    m_uid = rspp();
    proposta("p1");
    ASSERT_TRUE(apriRevisione());
    ASSERT_TRUE(mostraRighe({"p1"}));
    EXPECT_EQ(testo("intestazione_revisione"), "1 documento proposto da Sibe");
    EXPECT_EQ(bottone("conferma_tutti")->testo(), "CONFERMA TUTTI (1)");
    EXPECT_EQ(testo("aiuto_revisione"),
              "Controlla e correggi con le tendine; i campi arancioni sono quelli che Sibe non "
              "ha saputo riempire. «Conferma tutti» archivia solo le righe complete.");

    // The categories offered: without "assenza", by `ordine`, a missing one as 0.
    EXPECT_EQ(opzioni("categoria_p1"), (QStringList{"Contratti", "DVR", "Formazione"}));
    // Beta is offered although the proposal names just Acme: the choice covers the companies of
    // the page, not those of the single proposal.
    EXPECT_EQ(opzioni("azienda_p1"), (QStringList{"Acme", "Beta"}));
    EXPECT_EQ(tendina("categoria_p1")->shownText(), "DVR");
    EXPECT_EQ(testo("chip_affidabilita_p1"), "affidabilità alta");
    EXPECT_FALSE(trova("sibe_p1")) << "Rita may not ask Sibe";

    // A second proposal, newer: first in the list; the first row is kept.
    RigaRevisione *prima = riga("p1");
    digita("titolo_p1", "Scritto a mano");
    proposta("p2");
    ASSERT_TRUE(mostraRighe({"p1", "p2"}));
    EXPECT_EQ(testo("intestazione_revisione"), "2 documenti proposti da Sibe");
    EXPECT_EQ(riga("p1"), prima);
    EXPECT_EQ(riga("p1")->testoTitolo(), "Scritto a mano");
    EXPECT_LT(riga("p2")->y(), riga("p1")->y());
    // QRect::bottom() is the last line inside the rectangle, one less than y plus height, hence
    // the extra 1. A row at y 0 with height 100 has bottom 99; with the next row at 110, 110 - 99
    // - 1 gives 10.
    EXPECT_EQ(riga("p1")->y() - riga("p2")->geometry().bottom() - 1, 10) << "10 apart";
}

TEST_F(RevisioneTest, UnDoppioneRestaFuoriDaConfermaTuttiEMostraLAvviso) {
    m_uid = rspp();
    // The titles are not equal: the archived one is longer and ends in a revision. Category,
    // company and emission day agree, and that is enough for the warning, even though the archive
    // holds a timestamp and the proposal holds text.
    documento("d1", "Acme", "", "dvr", "", "Documento di valutazione (DVR) 2024 rev. 1",
              {{"dataEmissione", giorno(2024, 3, 5)}});
    proposta("p1", {}, {{"titolo", "DVR 2024"}, {"dataEmissione", "2024-03-05"}});
    proposta("p2");
    proposta("p3", {}, {{"titolo", QVariant()}}); // incomplete
    proposta("p4", {}, {{"moduloVuoto", true}});  // a blank form
    ASSERT_TRUE(apriRevisione());
    ASSERT_TRUE(mostraRighe({"p1", "p2", "p3", "p4"}));
    ASSERT_TRUE(attendi([&] { return !avviso("p1").isEmpty(); }));
    EXPECT_EQ(avviso("p1"), "Probabile doppione: in archivio c'è già «Documento di valutazione "
                            "(DVR) 2024 rev. 1» del 05/03/2024. Se è lo stesso documento, "
                            "scartalo.");
    EXPECT_FALSE(trova("avviso_p2"));
    EXPECT_TRUE(trova("chip_modulo_p4"));
    // Four rows, but one that may go without a look: p1 may be a duplicate, p3 has no title and p4
    // is a blank form. Button text and daConfermare() must agree, since the first announces what
    // the second will send.
    EXPECT_EQ(bottone("conferma_tutti")->testo(), "CONFERMA TUTTI (1)");
    ASSERT_EQ(revisione()->lista()->daConfermare().size(), 1);
    EXPECT_EQ(revisione()->lista()->daConfermare().first().id, "p2");
    // A possible duplicate is a warning on the row, not a field that needs filling, so nothing is
    // marked in orange. The absent title of p3 is marked.
    EXPECT_TRUE(riga("p1")->campiMarcati().isEmpty());
    EXPECT_TRUE(riga("p3")->campiMarcati().contains("titolo"));
    salvaPng("revisione_righe_larga");

    clicca("conferma_tutti");
    ASSERT_TRUE(attendi([&] { return messaggio() == "1 documento archiviato"; }));
    ASSERT_EQ(chiamate("confermaDocumentoProposto").size(), 1);
    EXPECT_TRUE(attendi([&] { return !riga("p2"); })) << "the server closed it";
    EXPECT_EQ(leggi("documenti/p2").value("titolo"), "DVR p2");
}

TEST_F(RevisioneTest, ConfermaTuttiSpentoMentreUnaRigaDecide) {
    m_uid = rspp();
    proposta("p1");
    proposta("p2");
    ASSERT_TRUE(apriRevisione());
    ASSERT_TRUE(mostraRighe({"p1", "p2"}));
    ASSERT_TRUE(bottone("conferma_tutti")->attivo());
    // The answer is held back for 5 seconds of test time, so the row stays undecided while the
    // buttons are checked. The refusal is prepared before the click for the same reason: the
    // handler looks it up when the call arrives.
    m_ritardo = 5s;
    m_rifiuti.insert("p1", "titolo non valido");
    clicca("conferma_p1");
    EXPECT_FALSE(bottone("conferma_tutti")->attivo());
    EXPECT_TRUE(bottone("conferma_p1")->occupato());
    EXPECT_FALSE(bottone("scarta_p1")->attivo());
    EXPECT_TRUE(bottone("conferma_p2")->attivo()) << "only the deciding row waits";
    // Clicking again while the row is busy must not send a second call, which would ask the server
    // to decide the same proposal twice.
    clicca("conferma_p1");
    EXPECT_EQ(chiamate("confermaDocumentoProposto").size(), 1) << "once per row";

    // Releases the delayed answer. After a refusal the row has to be usable again, and the button
    // for all rows comes back with it.
    m_clock.advance(5s);
    ASSERT_TRUE(attendi([&] { return messaggio() == "Conferma rifiutato: titolo non valido"; }));
    EXPECT_TRUE(bottone("conferma_tutti")->attivo());
    EXPECT_FALSE(bottone("conferma_p1")->occupato());
    EXPECT_TRUE(bottone("conferma_p1")->attivo()) << "the refused row is as it was";
}

TEST_F(RevisioneTest, TreConfermateUnaRifiutata) {
    m_uid = rspp();
    proposta("p1");
    proposta("p2");
    proposta("p3");
    m_rifiuti.insert("p2", "titolo non valido");
    ASSERT_TRUE(apriRevisione());
    ASSERT_TRUE(mostraRighe({"p1", "p2", "p3"}));
    // Each row is sent in its own call, so the refusal of p2 does not stop the other two. The
    // summary then counts 3 sent, less 1 refused, and adds the reason.
    clicca("conferma_tutti");
    ASSERT_TRUE(
        attendi([&] { return messaggio() == "2 archiviati, 1 rifiutati: titolo non valido"; }));
    EXPECT_EQ(chiamate("confermaDocumentoProposto").size(), 3);
    ASSERT_TRUE(attendi([&] { return !riga("p1") && !riga("p3"); }));
    EXPECT_TRUE(riga("p2"));
    // The refused row has to leave the set of rows in progress as well, otherwise its buttons
    // would stay off.
    EXPECT_TRUE(revisione()->inCorso().isEmpty());
    EXPECT_EQ(leggi("documenti/p3").value("titolo"), "DVR p3");
}

TEST_F(RevisioneTest, UtentiEArchivioRilettiSoloSeCambianoLeAziende) {
    m_uid = rspp();
    dipendente("u9", "Gamma", "Dario", "Neri");
    proposta("p1");
    ascoltiDi(QStringLiteral("documenti"));
    ASSERT_TRUE(apriRevisione());
    ASSERT_TRUE(mostraRighe({"p1"}));
    EXPECT_EQ(revisione()->aziende(), (QStringList{"Acme", "Beta"}));
    // These counts are the baseline. A proposal for companies already known must leave both
    // unchanged, and a new company must raise each by exactly one: one new listener for the
    // archive and one for the users.
    const int documenti = ascoltiDi(QStringLiteral("documenti"));
    const int utenti = ascoltiDi(QStringLiteral("users"));
    EXPECT_EQ(documenti, 1);

    proposta("p2"); // Acme again: the same companies
    ASSERT_TRUE(mostraRighe({"p1", "p2"}));
    EXPECT_EQ(ascoltiDi(QStringLiteral("documenti")), documenti);
    EXPECT_EQ(ascoltiDi(QStringLiteral("users")), utenti);

    // Rita's own upload for a company outside her perimeter: first in the list.
    proposta("p3", {{"aziende", QStringList{"Gamma"}}, {"azienda", "Gamma"}},
             {{"azienda", "Gamma"}});
    ASSERT_TRUE(mostraRighe({"p3"}));
    // The newest proposal leads, so its company Gamma goes first; Acme follows from the older ones
    // and Beta from the perimeter.
    EXPECT_EQ(revisione()->aziende(), (QStringList{"Gamma", "Acme", "Beta"}));
    EXPECT_EQ(ascoltiDi(QStringLiteral("documenti")), documenti + 1);
    EXPECT_EQ(ascoltiDi(QStringLiteral("users")), utenti + 1);
    // Proves that the users were read again for the new set of companies: Dario works for Gamma
    // and could not be offered before.
    EXPECT_TRUE(attendi([&] { return opzioni("dipendente_p3").contains("Dario Neri"); }));
}

TEST_F(RevisioneTest, AnteprimaSenzaFileEConFile) {
    m_uid = rspp();
    // The null value removes the storage path. Without a path there is nothing to open, so the
    // page answers by itself and the server is not called.
    proposta("p1", {{"percorsoStorage", QVariant()}});
    proposta("p2");
    rispondi("apriDocumento", [](const QJsonObject &args) {
        return successo(
            QJsonObject{{"url", "https://files.example/" + args.value("propostaId").toString()}});
    });
    ASSERT_TRUE(apriRevisione());
    ASSERT_TRUE(mostraRighe({"p1", "p2"}));
    clicca("anteprima_p1");
    EXPECT_EQ(messaggio(), "File non trovato");
    EXPECT_TRUE(chiamate("apriDocumento").isEmpty());

    clicca("anteprima_p2");
    ASSERT_TRUE(attendi([&] { return !m_link->opened().isEmpty(); }));
    EXPECT_EQ(m_link->opened().first(), QUrl("https://files.example/p2"));
    // The first recorded call is that of p2, because the click on p1 made none. The call names the
    // proposal and carries no documentoId, since the file is not in the archive yet.
    const QJsonObject args = chiamate("apriDocumento").first().args;
    EXPECT_EQ(args.value("propostaId").toString(), "p2");
    EXPECT_EQ(args.value("azione").toString(), "apri");
    EXPECT_FALSE(args.contains("documentoId"));

    // The opener refuses: the page says so.
    m_link->setLaunchResult(core::Status::failure("unavailable"));
    clicca("anteprima_p2");
    EXPECT_TRUE(attendi([&] { return messaggio() == "Impossibile aprire il file"; }));
    // The server refuses: its message.
    rispondi("apriDocumento", [](const QJsonObject &) {
        return fallimento("permission-denied", "Non puoi aprire questo file");
    });
    clicca("anteprima_p2");
    EXPECT_TRUE(attendi([&] { return messaggio() == "Non puoi aprire questo file"; }));
}

TEST_F(RevisioneTest, LetturaDelleProposteFallita) {
    m_uid = rspp();
    proposta("p1");
    avvia();
    accedi(kRspp);
    // The steps of apriRevisione are written out here because the failure has to be switched on
    // between signing in and opening the page. Set earlier, it could strike the start or the
    // sign-in as well.
    falliscanoAscolti("permission-denied");
    m_app->router()->pushNamed(QStringLiteral("RevisioneArchivista"));
    ASSERT_TRUE(attendiPagina(QStringLiteral("orv::RevisioneArchivistaPage")));
    ASSERT_TRUE(attendi([&] { return trova("errore_lettura_testo"); }));
    EXPECT_EQ(testo("errore_lettura_testo"), "Lettura non riuscita. Riprova ad aprire la pagina.");
    EXPECT_FALSE(riga("p1"));
}

TEST_F(RevisioneTest, LetturaDelleCategorieFallita) {
    m_uid = rspp();
    proposta("p1");
    avvia();
    accedi(kRspp);
    // This time the reads fail and not the listeners. The outcome must be the same: an error text
    // and no row, because a row without its categories could not be corrected.
    falliscanoLetture("unavailable");
    m_app->router()->pushNamed(QStringLiteral("RevisioneArchivista"));
    ASSERT_TRUE(attendiPagina(QStringLiteral("orv::RevisioneArchivistaPage")));
    ASSERT_TRUE(attendi([&] { return trova("errore_lettura_testo"); }));
    EXPECT_FALSE(riga("p1"));
}

// ------------------------------------------------------------------ the row

TEST_F(RevisioneTest, NonArchiviabileSoloScarta) {
    m_uid = rspp();
    proposta("p1", {{"stato", "nonArchiviabile"}}, {{"certificatoMalattia", true}});
    ASSERT_TRUE(apriRevisione());
    ASSERT_TRUE(mostraRighe({"p1"}));
    // A document that may not be archived can just be discarded: the row has neither a confirm
    // button nor any of the fields to correct.
    EXPECT_TRUE(bottone("scarta_p1"));
    EXPECT_FALSE(trova("conferma_p1"));
    for (const char *controllo :
         {"azienda_p1", "categoria_p1", "dipendente_p1", "titolo_p1", "emissione_p1"})
        EXPECT_FALSE(trova(controllo)) << controllo;
    EXPECT_TRUE(avviso("p1").startsWith("Sembra un certificato di malattia"));
    // The row is on the page but not among those to confirm, so the count is 0 and the button is
    // off.
    EXPECT_EQ(bottone("conferma_tutti")->testo(), "CONFERMA TUTTI (0)");
    EXPECT_FALSE(bottone("conferma_tutti")->attivo());

    clicca("scarta_p1");
    ASSERT_TRUE(attendi([&] { return !riga("p1"); }));
    // Discarding sends the id and the action without a "scelta", since there are no values to
    // file.
    const QJsonObject args = chiamate("confermaDocumentoProposto").first().args;
    EXPECT_EQ(args.value("azione").toString(), "scarta");
    EXPECT_FALSE(args.contains("scelta"));
    EXPECT_TRUE(trova("revisione_vuota"));
}

TEST_F(RevisioneTest, AziendaCancellaDipendenteCategoriaCancellaSottocategoria) {
    m_uid = rspp();
    dipendente("u1", "Acme", "Anna", "Rossi");
    proposta("p1", {},
             {{"categoria", "formazione"}, {"sottocategoria", "primo_soccorso"}, {"userId", "u1"}});
    ASSERT_TRUE(apriRevisione());
    ASSERT_TRUE(mostraRighe({"p1"}));
    ASSERT_TRUE(attendi([&] { return tendina("dipendente_p1")->shownText() == "Anna Rossi"; }));
    EXPECT_EQ(tendina("sottocategoria_p1")->shownText(), "PRIMO SOCCORSO");

    scegli("azienda_p1", 1); // Beta
    // Waiting for the stored value comes first and the copy is taken afterwards, so the following
    // checks look at one finished write.
    ASSERT_TRUE(attendi([&] { return salvata("p1").value("azienda") == "Beta"; }));
    QVariantMap p = salvata("p1");
    // value() gives an invalid QVariant for an absent key, and isNull() is true for that too, so
    // this holds whether the person is removed or stored as null.
    EXPECT_TRUE(p.value("userId").isNull());
    EXPECT_EQ(p.value("sottocategoria"), "primo_soccorso");
    EXPECT_TRUE(leggi("documentiProposti/p1").value("aggiornatoIl").isValid());

    // The drop-down must show Beta before the next choice is made. Otherwise the category could be
    // applied to the proposal as it was before, and the company would be lost again.
    ASSERT_TRUE(attendi([&] { return tendina("azienda_p1")->shownText() == "Beta"; }));
    // Position 1 in Contratti, DVR, Formazione. The subcategory belongs to the old category and
    // goes with it, while company and title, set earlier, must stay.
    scegli("categoria_p1", 1); // DVR
    ASSERT_TRUE(attendi([&] { return salvata("p1").value("categoria") == "dvr"; }));
    p = salvata("p1");
    EXPECT_TRUE(p.value("sottocategoria").isNull());
    EXPECT_EQ(p.value("azienda"), "Beta");
    EXPECT_EQ(p.value("titolo"), "DVR p1");
    ASSERT_TRUE(attendi([&] { return !trova("sottocategoria_p1"); }));
}

TEST_F(RevisioneTest, SottocategoriaCheNonScadeTogieLaScadenza) {
    m_uid = rspp();
    dipendente("u1", "Acme", "Anna", "Rossi");
    proposta("p1", {},
             {{"categoria", "formazione"}, {"userId", "u1"}, {"dataScadenza", "2027-01-01"}});
    ASSERT_TRUE(apriRevisione());
    ASSERT_TRUE(mostraRighe({"p1"}));
    EXPECT_TRUE(trova("scadenza_p1"));
    // No subcategory was proposed though the category has two, so that field is marked.
    EXPECT_TRUE(riga("p1")->campiMarcati().contains("sottocategoria"));
    EXPECT_EQ(opzioni("sottocategoria_p1"), (QStringList{"ANTINCENDIO", "PRIMO SOCCORSO"}));

    scegli("sottocategoria_p1", 0); // antincendio: never expires
    ASSERT_TRUE(attendi([&] { return salvata("p1").value("sottocategoria") == "antincendio"; }));
    // The date is removed by the same choice, not by a second action of the user. The row then
    // shows "non scade" where the date control was.
    EXPECT_TRUE(salvata("p1").value("dataScadenza").isNull());
    ASSERT_TRUE(attendi([&] { return trova("non_scade_p1"); }));
    EXPECT_EQ(testo("non_scade_p1"), "non scade");
    EXPECT_FALSE(trova("scadenza_p1"));
}

TEST_F(RevisioneTest, TitoloScrittoEAziendaSceltaEntro600ms) {
    m_uid = rspp();
    proposta("p1");
    ASSERT_TRUE(apriRevisione());
    ASSERT_TRUE(mostraRighe({"p1"}));

    digita("titolo_p1", "Verbale riunione");
    // Typing does not save at once: it starts a wait of 600 ms. The company is chosen inside that
    // time.
    EXPECT_TRUE(riga("p1")->salvataggioTitoloInAttesa());
    scegli("azienda_p1", 1);
    ASSERT_TRUE(attendi([&] { return salvata("p1").value("azienda") == "Beta"; }));
    // The choice of a company writes the whole proposal with the text now in the field. Had it
    // used the saved title, the typed one would have been overwritten.
    EXPECT_EQ(salvata("p1").value("titolo"), "Verbale riunione");
    ASSERT_TRUE(attendi([&] { return tendina("azienda_p1")->shownText() == "Beta"; }));
    EXPECT_EQ(riga("p1")->testoTitolo(), "Verbale riunione");

    // The pending timer still saves once more.
    unisci("documentiProposti/p1", {{"aggiornatoIl", "segno"}});
    // The mark in aggiornatoIl shows whether a save has happened, since each save replaces it. At
    // 599 ms it is still there; the last millisecond completes the 600 and it goes.
    m_clock.advance(599ms);
    settle();
    EXPECT_EQ(leggi("documentiProposti/p1").value("aggiornatoIl"), "segno");
    m_clock.advance(1ms);
    ASSERT_TRUE(
        attendi([&] { return leggi("documentiProposti/p1").value("aggiornatoIl") != "segno"; }));
    EXPECT_EQ(salvata("p1").value("titolo"), "Verbale riunione");
    EXPECT_EQ(salvata("p1").value("azienda"), "Beta");
    EXPECT_FALSE(riga("p1")->salvataggioTitoloInAttesa());

    // A title changed elsewhere reaches the field once the user has left it.
    trova("titolo_p1")->findChild<QLineEdit *>()->clearFocus();
    unisci("documentiProposti/p1",
           {{"proposta",
             QVariantMap{{"titolo", "Dal server"}, {"azienda", "Beta"}, {"categoria", "dvr"}}}});
    EXPECT_TRUE(attendi([&] { return riga("p1")->testoTitolo() == "Dal server"; }));
}

TEST_F(RevisioneTest, TitoloVuotoSpegneConfermaELaConfermaMandaCioCheSiVede) {
    m_uid = rspp();
    proposta("p1");
    ASSERT_TRUE(apriRevisione());
    ASSERT_TRUE(mostraRighe({"p1"}));
    ASSERT_TRUE(bottone("conferma_p1")->attivo());
    digita("titolo_p1", "   ");
    // The button follows the text in the field, not the saved title, which is still a good one at
    // this moment.
    EXPECT_FALSE(bottone("conferma_p1")->attivo());
    EXPECT_EQ(salvata("p1").value("titolo"), "DVR p1") << "not saved yet";

    // Typed less than 600 ms before the confirmation.
    digita("titolo_p1", "DVR 2025 ");
    EXPECT_TRUE(bottone("conferma_p1")->attivo());
    clicca("conferma_p1");
    // The clock has not moved, so the title was not saved by the timer. The call must take it from
    // the field, and sends it without the blank at the end.
    ASSERT_TRUE(attendi([&] { return !chiamate("confermaDocumentoProposto").isEmpty(); }));
    const QJsonObject args = chiamate("confermaDocumentoProposto").first().args;
    EXPECT_EQ(args.value("propostaId").toString(), "p1");
    EXPECT_EQ(args.value("azione").toString(), "conferma");
    const QJsonObject scelta = args.value("scelta").toObject();
    // The seven keys are sent even when a value is absent; the person, for example, goes out as
    // null, so the server can tell an empty choice from a forgotten field.
    EXPECT_EQ(scelta.keys(), (QStringList{"azienda", "categoria", "dataEmissione", "dataScadenza",
                                          "sottocategoria", "titolo", "userId"}));
    EXPECT_EQ(scelta.value("titolo").toString(), "DVR 2025");
    EXPECT_EQ(scelta.value("azienda").toString(), "Acme");
    EXPECT_EQ(scelta.value("dataEmissione").toString(), "2025-03-05");
    EXPECT_TRUE(scelta.value("userId").isNull());
    ASSERT_TRUE(attendi([&] { return !riga("p1"); }));
}

TEST_F(RevisioneTest, CategoriaPersonaleSenzaDipendenteInArancio) {
    m_uid = rspp();
    dipendente("u1", "Acme", "Anna", "Rossi");
    dipendente("u2", "Acme", "Bruno", "Bianchi", 0, {{"onOff", false}});
    dipendente("u3", "Acme", "Carla", "Verdi");
    dipendente("u9", "Beta", "Dario", "Neri");
    proposta("p1", {},
             {{"categoria", "formazione"},
              {"sottocategoria", "primo_soccorso"},
              {"dataEmissione", QVariant()}});
    proposta("p2"); // a company document
    proposta("p3", {}, {{"categoria", "contratti"}, {"userId", "sconosciuto"}});
    ASSERT_TRUE(apriRevisione());
    ASSERT_TRUE(mostraRighe({"p1", "p2", "p3"}));
    // Four options mean that the users have been read: "documento aziendale" and the three people
    // of Acme. Dario belongs to Beta and is not among them.
    ASSERT_TRUE(attendi([&] { return opzioni("dipendente_p1").size() == 4; }));

    // The emission date was removed and no person was proposed, although "formazione" is a
    // category of personal documents. For "dvr", a company category, the absent person of p2 is
    // correct and leaves no mark.
    EXPECT_EQ(riga("p1")->campiMarcati(), (QStringList{"dataEmissione", "dipendente"}));
    EXPECT_EQ(tendina("dipendente_p1")->style().borderColor, kArancioAvvisoPopup);
    EXPECT_EQ(opzioni("dipendente_p1"),
              (QStringList{"documento aziendale", "Anna Rossi", "Carla Verdi",
                           "Bruno Bianchi · non operativo"}));
    EXPECT_FALSE(riga("p2")->campiMarcati().contains("dipendente"));
    EXPECT_NE(tendina("dipendente_p2")->style().borderColor, kArancioAvvisoPopup);

    // An id that is not among the company's users: the drop-down shows its hint.
    EXPECT_TRUE(tendina("dipendente_p3")->isShowingHint());
    EXPECT_EQ(tendina("dipendente_p3")->shownText(), "dipendente");

    // Choosing the person clears the mark.
    scegli("dipendente_p1", 2);
    // Option 2 is Carla, after the company entry and Anna, hence u3. The date is still absent, so
    // one mark remains.
    ASSERT_TRUE(attendi([&] { return salvata("p1").value("userId") == "u3"; }));
    EXPECT_TRUE(
        attendi([&] { return riga("p1")->campiMarcati() == QStringList{"dataEmissione"}; }));
}

TEST_F(RevisioneTest, UnaNuovaVersioneNonChiudeLaTendinaAperta) {
    m_uid = rspp();
    proposta("p1");
    ASSERT_TRUE(apriRevisione());
    ASSERT_TRUE(mostraRighe({"p1"}));

    // The server writes a new version while the category list is open.
    clicca("categoria_p1");
    // Kept to compare later: the control must be the very same object, since building it anew
    // would close the list under the user's hand.
    DropDownBox *aperta = tendina("categoria_p1");
    ASSERT_TRUE(aperta && aperta->isMenuOpen());
    proposta("p1", {}, {{"titolo", "DVR rivisto"}, {"dataEmissione", QVariant()}});
    ASSERT_TRUE(attendi([&] { return riga("p1")->testoTitolo() == "DVR rivisto"; }));
    settle();
    // The title and the marks already follow the new version while the drop-downs are left alone
    // until the open list is closed.
    EXPECT_EQ(tendina("categoria_p1"), aperta);
    EXPECT_TRUE(aperta->isMenuOpen());
    EXPECT_TRUE(riga("p1")->campiMarcati().contains("dataEmissione"));

    // The choice goes out with the new version; the controls follow it after.
    clicca(QStringLiteral("dropdown_option_2")); // Formazione
    ASSERT_TRUE(attendi([&] { return salvata("p1").value("categoria") == "formazione"; }));
    // The choice is applied to the proposal that arrived meanwhile. Starting from the one on the
    // screen when the list was opened would bring back the old title.
    EXPECT_EQ(salvata("p1").value("titolo"), "DVR rivisto");
    EXPECT_TRUE(attendi([&] { return trova("sottocategoria_p1"); }));

    // Closed without a choice: the controls are rebuilt at once.
    clicca("azienda_p1");
    ASSERT_TRUE(tendina("azienda_p1")->isMenuOpen());
    proposta("p1", {}, {{"azienda", "Beta"}, {"categoria", "formazione"}});
    ASSERT_TRUE(attendi([&] { return riga("p1")->proposta().proposta.azienda == "Beta"; }));
    settle();
    EXPECT_EQ(tendina("azienda_p1")->shownText(), "Acme") << "still the open one";
    // Escape closes the list without a choice. No write follows that could refresh the row, so
    // closing the list must itself bring the controls up to the waiting version.
    QTest::keyClick(tendina("azienda_p1")->menu(), Qt::Key_Escape);
    EXPECT_TRUE(attendi([&] { return tendina("azienda_p1")->shownText() == "Beta"; }));
}

TEST_F(RevisioneTest, DateScelteECancellate) {
    m_uid = rspp();
    proposta("p1", {}, {{"dataScadenza", "2025-12-31"}});
    ASSERT_TRUE(apriRevisione());
    ASSERT_TRUE(mostraRighe({"p1"}));
    EXPECT_TRUE(trova("chip_scaduto_p1")) << "expired before today (15/01/2026)";

    // Clears the expiry without opening the calendar. The chip for expired documents depends on
    // that date and has to go with it.
    clicca("chiudi_scadenza_p1");
    ASSERT_TRUE(attendi([&] { return salvata("p1").value("dataScadenza").isNull(); }));
    ASSERT_TRUE(attendi([&] { return !trova("chip_scaduto_p1"); }));

    clicca("emissione_p1");
    ASSERT_TRUE(attendi([&] { return trova("date_picker_calendar"); }));
    // Closing the calendar without a choice must not be taken for clearing the date, which would
    // write a null value.
    annullaScelta();
    settle();
    EXPECT_EQ(salvata("p1").value("dataEmissione"), "2025-03-05") << "dismissed: no change";

    clicca("emissione_p1");
    ASSERT_TRUE(attendi([&] { return trova("date_picker_calendar"); }));
    scegliData(QDate(2024, 2, 29));
    ASSERT_TRUE(attendi([&] { return salvata("p1").value("dataEmissione") == "2024-02-29"; }));
}

TEST_F(RevisioneTest, EmailErroreENotaNellaRiga) {
    m_uid = rspp();
    // A confidence of 0.49 is shown as low; the default 0.9 in the first page test is shown as
    // high.
    proposta("p1", {{"origine", "email"}, {"mittenteNome", "Studio Bianchi"}},
             {{"note", "La data di scadenza non è leggibile."}, {"confidenza", 0.49}});
    proposta("p2", {{"errore", true}}, {{"confidenza", 0.0}});
    ASSERT_TRUE(apriRevisione());
    ASSERT_TRUE(mostraRighe({"p1", "p2"}));
    EXPECT_EQ(testo("chip_email_p1"), "da email · Studio Bianchi");
    EXPECT_EQ(testo("chip_affidabilita_p1"), "affidabilità bassa");
    EXPECT_EQ(testo("nota_p1"), "La data di scadenza non è leggibile.");
    // The confidence is present, with the value 0, but the error flag decides: the row asks for
    // the fields to be filled in by hand and shows no degree of reliability.
    EXPECT_FALSE(trova("chip_affidabilita_p2")) << "no chips when Sibe failed";
    EXPECT_EQ(avviso("p2"), "Sibe non ha letto il documento: compila a mano");
}

TEST_F(RevisioneTest, SibeSoloPerChiPuoUsarlo) {
    // Both fields are set for Rita here; without them, as in the first page test, the row has no
    // such button.
    m_uid = rspp({{"puoUsareSibe", true}, {"consensoSibe", true}});
    proposta("p1");
    ASSERT_TRUE(apriRevisione());
    ASSERT_TRUE(mostraRighe({"p1"}));
    ASSERT_TRUE(trova("sibe_p1"));
    clicca("sibe_p1");
    ASSERT_TRUE(attendi([&] { return trova("popup_chiedi_a_sibe") != nullptr; }));
    EXPECT_EQ(testo("sibe_doc_titolo"), "Chiedi a Sibe · p1.pdf");
}

TEST_F(RevisioneTest, PaginaStrettaEUnaLarga) {
    m_uid = rspp({{"puoUsareSibe", true}});
    dipendente("u1", "Acme", "Anna", "Rossi");
    documento("d1", "Acme", "", "dvr", "", "DVR 2024", {{"dataEmissione", giorno(2024, 3, 5)}});
    // The three rows gather the tall and awkward cases for the pictures: a long file name with a
    // duplicate and a note, a mail with an empty title, and a row that can just be discarded and
    // has no file name.
    proposta("p1", {{"nomeFile", "documento_di_valutazione_dei_rischi_aggiornato_2024.pdf"}},
             {{"titolo", "DVR 2024"},
              {"dataEmissione", "2024-03-05"},
              {"confidenza", 0.6},
              {"note", "Firmato dal datore di lavoro; manca la data di revisione."}});
    proposta("p2",
             {{"nomeFile", "attestato.jpg"}, {"origine", "email"}, {"mittenteEmail", "hr@acme.it"}},
             {{"categoria", "formazione"}, {"sottocategoria", "antincendio"}, {"titolo", ""}});
    proposta("p3", {{"stato", "nonArchiviabile"}, {"nomeFile", ""}});
    ASSERT_TRUE(apriRevisione(1280));
    ASSERT_TRUE(mostraRighe({"p1", "p2", "p3"}));
    ASSERT_TRUE(attendi([&] { return !avviso("p1").isEmpty(); }));
    EXPECT_EQ(riga("p3")->findChild<QLabel *>("file_p3")->toolTip(), "(senza nome)");
    // Wide: two controls per line.
    EXPECT_EQ(tendina("azienda_p1")->y(), tendina("categoria_p1")->y());
    salvaPng("revisione_larga");
    salvaPng(riga("p1"), "revisione_riga_doppione");

    m_app->window()->resize(520, 900);
    settle();
    // The result of the wait is dropped on purpose of the next line: if the layout does not
    // change, the comparison there fails and prints both positions.
    attendi([&] { return tendina("azienda_p1")->y() != tendina("categoria_p1")->y(); });
    EXPECT_LT(tendina("azienda_p1")->y(), tendina("categoria_p1")->y()) << "one per line";
    EXPECT_EQ(tendina("azienda_p1")->width(), tendina("categoria_p1")->width());
    salvaPng("revisione_stretta");
}

// What happens to a typed title when the proposals come anew.
TEST(RegoleRevisione, BozzeDelTitoloFinoAllaNuovaVersione) {
    const auto doc = [](const QString &id, const QString &titolo) {
        PropostaDocumento d;
        d.id = id;
        d.proposta.titolo = titolo;
        return d;
    };
    // "inviata" tells whether the typed title has already gone out, "poi" is the list that arrives
    // next, and "resta" whether the draft must still be there afterwards.
    struct Caso {
        const char *nome;
        bool inviata;
        // The list that comes next.
        QList<PropostaDocumento> poi;
        bool resta;
    };
    const QList<Caso> casi{
        {"unsent, same version", false, {doc("p1", "DVR")}, true},
        {"unsent, a new version from elsewhere", false, {doc("p1", "Altro")}, true},
        {"sent, echo not yet here", true, {doc("p1", "DVR")}, true},
        {"sent, its echo", true, {doc("p1", "Scritto")}, false},
        {"sent, another new version", true, {doc("p1", "Altro")}, false},
        {"the proposal closed", false, {doc("p2", "DVR")}, false},
    };
    for (const Caso &c : casi) {
        BozzeTitolo bozze;
        // The last argument is false while the text is just typed and true once it has been sent.
        // The second call repeats the same text as sent and does not start another draft.
        bozze.scrivi("p1", "Scritto", false);
        if (c.inviata)
            bozze.scrivi("p1", "Scritto", true);
        // The second argument holds the proposals as they were, here with the title "DVR". A sent
        // draft ends as soon as the new title differs from that, whether it is its own echo or a
        // change from elsewhere. An unsent one outlasts new versions and ends just when its
        // proposal is gone.
        bozze.nuoveVersioni(c.poi, {{"p1", doc("p1", "DVR").proposta}});
        EXPECT_EQ(bozze.di("p1").has_value(), c.resta) << c.nome;
    }
    BozzeTitolo bozze;
    bozze.scrivi("p1", "Scritto", true);
    EXPECT_FALSE(bozze.di("p1")) << "a sent text with no draft is none";
}

// Hundreds of proposals: only the rows near the view exist; a typed title
// outlives its row and is saved; one changed proposal touches only its row.
// Under two other pages the review holds no proposal, person or document,
// unless a title typed on a row has not been sent yet: then it stays as it is.
// Back on top it reads again and shows the row the user left, changed meanwhile.
TEST_F(RevisioneTest, SottoDuePagineLasciaLeProposteTranneUnTitoloNonInviato) {
    m_uid = rspp();
    // The inner loop moves n on, which is why the outer one has no step of its own. A batch takes
    // at most 450 writes, so these 200 fit in one.
    for (int n = 0; n < 200;) {
        db::WriteBatch batch(m_db.get());
        for (int i = 0; i < 450 && n < 200; ++i, ++n) {
            const QString id = QStringLiteral("q%1").arg(n, 3, 10, QLatin1Char('0'));
            batch.set(db::DocumentReference(QStringLiteral("documentiProposti/") + id),
                      mapToFirestore(datiProposta(id)));
        }
        ASSERT_TRUE(QCoro::waitFor(batch.commit()).ok());
    }
    ASSERT_TRUE(apriRevisione());
    ui::LongListView *vista = revisione()->lista()->vista();
    ASSERT_TRUE(attendi([vista] { return vista->rowWidgets().size() > 1; }));
    QScrollBar *barra = vista->verticalScrollBar();
    barra->setValue(barra->maximum() / 2);
    settle();
    // The anchor names the row at the top of the view and how far it is scrolled, which describes
    // the place better than a scroll value: that changes when rows get another height.
    const ui::LongListView::Anchor cima = vista->anchor();
    ASSERT_TRUE(cima.key.startsWith(QStringLiteral("q"))) << cima.key.toStdString();
    digita(QStringLiteral("titolo_") + cima.key, QStringLiteral("Scritto a mano"));
    ASSERT_TRUE(riga(cima.key)->salvataggioTitoloInAttesa());

    // A QPointer turns null when the page is deleted, so the check below can tell a page that was
    // kept from one that was built again.
    QPointer<RevisioneArchivistaPage> pagina = revisione();
    RoutePage *rotta = m_app->router()->currentPage();
    m_app->router()->pushNamed(QStringLiteral("timeHomeV2"));
    m_app->router()->pushNamed(QStringLiteral("timeHomeV2"));
    settle();
    // Two covering pages would normally let the page rest and drop its data. The waiting title
    // prevents this, and after the way back the same page object still shows it.
    EXPECT_FALSE(rotta->resting()) << "a typed title not yet sent would be lost";
    ASSERT_TRUE(pagina);
    m_app->router()->pop();
    m_app->router()->pop();
    settle();
    ASSERT_EQ(revisione(), pagina.data());
    EXPECT_EQ(riga(cima.key)->testoTitolo(), "Scritto a mano");
    // Lets the wait of 600 ms run out, so the title is saved. The next wait matters too: the page
    // may rest only when lavoroInCorso() is false.
    m_clock.advance(600ms);
    ASSERT_TRUE(attendi([&] { return salvata(cima.key).value("titolo") == "Scritto a mano"; }));
    ASSERT_TRUE(attendi([&] { return !revisione()->lavoroInCorso(); }));

    // With nothing left to send, the page can now let go of its data. The file name is changed
    // while it is covered, so the new name on the row proves a fresh read and not a leftover.
    ASSERT_TRUE(copriETorna(QStringLiteral("orv::RevisioneArchivistaPage"), [&] {
        unisci(QStringLiteral("documentiProposti/") + cima.key, {{"nomeFile", "rinominato.pdf"}});
    }));
    ASSERT_TRUE(attendi([&] {
        ui::LongListView *v = revisione()->lista()->vista();
        // Key and offset must both match: the same row at the top, scrolled by the same amount.
        return riga(cima.key) && riga(cima.key)->proposta().nomeFile == "rinominato.pdf" &&
               v->anchor().key == cima.key && v->anchor().offset == cima.offset;
    })) << revisione()->lista()->vista()->anchor().key.toStdString();
    EXPECT_EQ(riga(cima.key)->testoTitolo(), "Scritto a mano");
    salvaPng(QStringLiteral("revisione_dopo_indietro"));
}

TEST_F(RevisioneTest, CentinaiaDiProposteSoloQuelleInVista) {
    m_uid = rspp();
    constexpr int kProposte = 300;
    // As above, n advances in the inner loop; all 300 writes go into the first batch.
    for (int n = 0; n < kProposte;) {
        db::WriteBatch batch(m_db.get());
        for (int i = 0; i < 450 && n < kProposte; ++i, ++n) {
            const QString id = QStringLiteral("q%1").arg(n, 3, 10, QLatin1Char('0'));
            batch.set(db::DocumentReference(QStringLiteral("documentiProposti/") + id),
                      mapToFirestore(datiProposta(id)));
        }
        const core::Status ok = QCoro::waitFor(batch.commit());
        ASSERT_TRUE(ok.ok()) << ok.error().message.toStdString();
    }
    ASSERT_TRUE(apriRevisione());
    ui::LongListView *vista = revisione()->lista()->vista();
    ASSERT_TRUE(attendi([vista] { return vista->rowWidgets().size() > 1; }));
    settle();
    EXPECT_EQ(testo("intestazione_revisione"), "300 documenti proposti da Sibe");
    EXPECT_EQ(vista->model()->rowCount(), kProposte);
    EXPECT_LT(vista->rowWidgets().size(), 20);
    // Counts the rows under the whole window, so a row that the list has let go of but not deleted
    // would show up as a difference.
    EXPECT_EQ(m_app->window()->findChildren<RigaRevisione *>().size(), vista->rowWidgets().size())
        << "no row outside the view";

    // The newest first: a title typed on it, the field then left.
    const QString primo = QStringLiteral("q299");
    ASSERT_TRUE(riga(primo));
    digita(QStringLiteral("titolo_") + primo, QStringLiteral("Corretto a mano"));
    // The cursor leaves the field first, so that this row can be dropped like the others when it
    // scrolls away.
    riga(primo)->findChild<QLineEdit *>()->clearFocus();
    ASSERT_TRUE(riga(primo)->salvataggioTitoloInAttesa());
    const QPointer<QWidget> primaRiga = riga(primo);

    // To the end: the row is dropped, and the title it held is saved then.
    QScrollBar *barra = vista->verticalScrollBar();
    // The maximum can move while rows near the end are built and laid out, so the jump is
    // repeated, up to five times, until the bar stands at its end.
    for (int giro = 0; giro < 5 && barra->value() != barra->maximum(); ++giro) {
        barra->setValue(barra->maximum());
        settle();
    }
    ASSERT_TRUE(riga(QStringLiteral("q000")));
    EXPECT_FALSE(primaRiga) << "far out of view";
    EXPECT_LT(vista->rowWidgets().size(), 20);
    // The clock has not been advanced, so it was not the 600 ms wait that saved the title but the
    // removal of the row.
    ASSERT_TRUE(attendi([&] { return salvata(primo).value("titolo") == "Corretto a mano"; }));
    // And back: made again, it shows what was typed and saves nothing more.
    barra->setValue(0);
    settle();
    ASSERT_TRUE(riga(primo));
    EXPECT_EQ(riga(primo)->testoTitolo(), "Corretto a mano");
    EXPECT_FALSE(riga(primo)->salvataggioTitoloInAttesa());
    EXPECT_EQ(revisione()->lista()->bozze().size(), 0) << "its echo came";

    // Halfway down, one proposal in view changes elsewhere.
    barra->setValue(barra->maximum() / 2);
    settle();
    const QList<QWidget *> inVista = vista->rowWidgets();
    ASSERT_GE(inVista.size(), 3);
    const int valore = barra->value();
    // A row from the middle of those in view, so that there are neighbours on both sides which
    // must stay untouched.
    auto *cambiata = qobject_cast<RigaRevisione *>(inVista[inVista.size() / 2]);
    ASSERT_TRUE(cambiata);
    const QString id = cambiata->proposta().id;
    // A chip of each other row: a row redrawn makes its chips anew.
    QHash<QString, QPointer<QWidget>> chips;
    for (QWidget *w : inVista) {
        // Cuts the five characters of "riga_" from the object name: "riga_q150" leaves "q150".
        const QString altro = w->objectName().mid(5);
        if (altro != id)
            chips.insert(altro, trova(QStringLiteral("chip_affidabilita_") + altro));
    }
    unisci(QStringLiteral("documentiProposti/") + id, {{"nomeFile", "rinominato.pdf"}});
    ASSERT_TRUE(attendi([&] {
        return riga(id) && riga(id)->proposta().nomeFile == QLatin1String("rinominato.pdf");
    }));
    settle();
    EXPECT_EQ(riga(id), cambiata) << "updated in place";
    EXPECT_EQ(testo(QStringLiteral("file_") + id), "rinominato.pdf");
    for (auto it = chips.cbegin(); it != chips.cend(); ++it) {
        EXPECT_TRUE(riga(it.key())) << it.key().toStdString();
        // The QPointer is null when the chip was deleted, which happens when its row is drawn up
        // again. The row being there is not enough: its content must be the old one.
        EXPECT_TRUE(it.value()) << it.key().toStdString() << " was redrawn";
    }
    // The change must not shift the view under the user.
    EXPECT_EQ(barra->value(), valore);
    salvaPng(QStringLiteral("revisione_lunga"));
}

// Where a row of the review list is drawn, at every paint of the list.
class DisegniDellaRiga : public QObject {
public:
    explicit DisegniDellaRiga(QString chiave)
        : m_chiave(std::move(chiave)) {
        // Listening on the application instead of on the list lets the recorder go on when the
        // list is built again, which may happen between leaving the page and coming back.
        qApp->installEventFilter(this);
    }
    ~DisegniDellaRiga() override { qApp->removeEventFilter(this); }
    // "y h" of the row at each paint (or "assente").
    QStringList disegni;

protected:
    bool eventFilter(QObject *o, QEvent *e) override {
        // The result is false on each path, so the events go on to their widgets and the recorder
        // changes nothing it watches.
        if (e->type() != QEvent::Paint)
            return false;
        // A scroll area paints on its viewport, whose parent is the list itself. Other lists are
        // told apart by the object name.
        auto *vista = qobject_cast<ui::LongListView *>(o->parent());
        if (!vista || vista->viewport() != o ||
            vista->objectName() != QLatin1String("righe_revisione"))
            return false;
        const QWidget *riga = vista->rowWidget(m_chiave);
        disegni << (riga ? QStringLiteral("%1 %2").arg(riga->y()).arg(riga->height())
                         : QStringLiteral("assente"));
        return false;
    }

private:
    QString m_chiave;
};

// Rows of uneven height (long remarks, duplicates, personal documents with
// their people): back from under two pages, the row the user left is drawn
// where it was from the first frame on, at the end of the list as in its middle.
TEST_F(RevisioneTest, SottoDuePagineTornaSullaRigaDalPrimoDisegno) {
    m_uid = rspp();
    for (int u = 0; u < 40; ++u)
        dipendente(QStringLiteral("u%1").arg(u), QStringLiteral("Acme"),
                   QStringLiteral("Nome%1").arg(u), QStringLiteral("Cognome%1").arg(u), u);
    db::WriteBatch batch(m_db.get());
    for (int n = 0; n < 40; ++n) {
        const QString id = QStringLiteral("q%1").arg(n, 3, 10, QLatin1Char('0'));
        QVariantMap proposta;
        // Every third row gets a note of one to seven sentences: row 6 repeats it seven times, row
        // 21 once. Every fifth becomes a personal document. The heights therefore differ, and a
        // position guessed from an average height would be off.
        if (n % 3 == 0)
            proposta.insert(
                "note",
                QStringLiteral("Una nota lunga che va a capo più volte. ").repeated(n % 7 + 1));
        if (n % 5 == 0) {
            proposta.insert("categoria", "formazione");
            proposta.insert("sottocategoria", "primo_soccorso");
        }
        batch.set(db::DocumentReference(QStringLiteral("documentiProposti/") + id),
                  mapToFirestore(datiProposta(id, {}, proposta)));
        // Ten proposals get an archived "dvr" document with their own title and date, but q000 and
        // q020 are of "formazione" and do not match it. Eight duplicates remain, which leaves 32
        // of the 40 for the button; q004 is one of the eight.
        if (n % 4 == 0)
            documento("d" + id, "Acme", "", "dvr", "", "DVR " + id,
                      {{"dataEmissione", giorno(2025, 3, 5)}});
    }
    ASSERT_TRUE(QCoro::waitFor(batch.commit()).ok());
    ASSERT_TRUE(apriRevisione());
    // Every fourth a duplicate, kept out of "CONFERMA TUTTI".
    ASSERT_TRUE(attendi([this] {
        const QList<PropostaDocumento> &tutte = revisione()->lista()->daConfermare();
        return tutte.size() == 32 && std::none_of(tutte.begin(), tutte.end(), [](const auto &p) {
                   return p.id == QLatin1String("q004");
               });
    }));

    struct Caso {
        const char *nome;
        int dallaFine; // how far from the end of the list the view stands
    };
    const Caso casi[] = {{"at the end", 1}, {"near the end", 300}, {"in the middle", 7000}};
    for (const Caso &c : casi) {
        // Looked up again in each round, because the list of the round before may have been
        // replaced when the page came back.
        ui::LongListView *vista = revisione()->lista()->vista();
        QScrollBar *barra = vista->verticalScrollBar();
        barra->setValue(barra->maximum() - c.dallaFine);
        settle();
        const ui::LongListView::Anchor cima = vista->anchor();
        ASSERT_FALSE(cima.key.isEmpty()) << c.nome;
        const int altezza = vista->rowWidget(cima.key)->height();
        // The offset says how much of the top row is scrolled out of view, so its y is the
        // negative of it: an offset of 30 puts the row at -30. The text has the form that
        // DisegniDellaRiga records.
        const QString atteso = QStringLiteral("%1 %2").arg(-cima.offset).arg(altezza);

        // Created before the page is covered, so the very first paint after the return is among
        // those recorded.
        DisegniDellaRiga disegni(cima.key);
        ASSERT_TRUE(copriETorna(QStringLiteral("orv::RevisioneArchivistaPage"))) << c.nome;
        ASSERT_TRUE(attendi([&] { return !disegni.disegni.isEmpty(); })) << c.nome;
        // Gives late layout passes time to happen, so a row that jumps a moment after the first
        // frame is caught too.
        for (int giro = 0; giro < 10; ++giro)
            settle();
        // The expected list repeats the one position as often as there were paints, so a single
        // frame with the row elsewhere, at another height or absent makes it fail.
        EXPECT_EQ(disegni.disegni, QStringList(disegni.disegni.size(), atteso)) << c.nome;
        if (c.dallaFine == 1)
            salvaPng(QStringLiteral("revisione_fine_dopo_indietro"));
    }
}

} // namespace
} // namespace orv::test
