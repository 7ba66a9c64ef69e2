/*
 * Opens the document detail dialog inside the running app and uses it as a person would, by
 * clicking widgets found by object name. The tests archive a document, show it with mostra, then
 * compare rows and buttons through valore and bottoni, or follow an action to its end in the file
 * saver, the clipboard or the link opener. Which buttons appear depends on the account and on the
 * document's category and employee. Other tests measure the layout with long titles and file
 * names.
 */
#include "rspp/componenti_archivio.h"
#include "rspp/documenti/popup_dettaglio_documento.h"
#include "rspp/documenti/popup_elimina_documento.h"
#include "rspp/popup_mattoni/popup_mattoni.h"
#include "tests/app/rspp/dialoghi_archivio_test.h"

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>

namespace orv::test {
namespace {

// Adds to the shared dialog fixture a way to open the detail dialog and to read its rows and
// buttons as plain text.
class DettaglioDocumentoTest : public DialoghiArchivioTest {
protected:
    // Opens the dialog for d and returns it, or null if the app did not open or the dialog is not
    // found, so callers assert on the result. The name, when given, is the employee's, shown in
    // its own row.
    PopupDettaglioDocumento *mostra(const DocumentiRecord &d,
                                    std::optional<QString> nome = std::nullopt) {
        // The app is opened here just when the test has not done so; tests that need a particular
        // account sign in before calling mostra.
        if (!m_app && !apri())
            return nullptr;
        // The task is kept and not awaited, because the dialog is still open when mostra returns.
        // emplace replaces the task of an earlier dialog, so the loops below close one before
        // showing the next.
        m_attesa.emplace(azioniArchivio().dettaglioDocumento(paginaCorrente(), d, nome));
        settle();
        return qobject_cast<PopupDettaglioDocumento *>(
            trova(QStringLiteral("popup_dettaglio_documento")));
    }
    // Gives the row's full text even when the screen shows it shortened with "…". A missing row
    // gives an empty string, so absence is checked with trova instead.
    QString valore(const QString &riga) const {
        auto *l = trova<TestoRidotto>(QStringLiteral("dettaglio_") + riga);
        return l ? l->testo() : QString();
    }
    // Names of the buttons present, in the order of this array and not of the layout, so that
    // tests can compare the whole list exactly.
    QStringList bottoni() const {
        QStringList out;
        for (const char *b : {"apri", "elimina", "scarica", "condividi", "modifica", "chiedi_sibe",
                              "sostituisci"}) {
            if (trova(QStringLiteral("dettaglio_") + QLatin1String(b)))
                out << QLatin1String(b);
        }
        return out;
    }

    // Empty until the first mostra.
    std::optional<QCoro::Task<void>> m_attesa;
};

// Goes through rows, download, sharing and opening of one company document. Each action asks the
// server for a link first, and what the server gives is held in m_link_ by document id.
TEST_F(DettaglioDocumentoTest, DocumentoAziendaleScaricatoCondivisoEAperto) {
    rspp();
    const DocumentiRecord d = archiviato("d1", "Acme", "", "valutazione_rischi", "%PDF-dvr");
    ASSERT_TRUE(mostra(d));
    EXPECT_EQ(valore("azienda"), QStringLiteral("Acme"));
    // The stored key "valutazione_rischi" is shown in capitals with the underscore turned into a
    // space.
    EXPECT_EQ(valore("categoria"), QStringLiteral("VALUTAZIONE RISCHI"));
    // A dash stands in for a value the document does not have, as for the deadline below.
    EXPECT_EQ(valore("tipo"), QStringLiteral("—"));
    EXPECT_EQ(valore("emissione"), QStringLiteral("05/03/2025"));
    EXPECT_EQ(valore("scadenza"), QStringLiteral("—"));
    EXPECT_EQ(valore("file"), QStringLiteral("d1.pdf"));
    // The document was archived with an empty employee id, so the dialog has no employee row.
    EXPECT_FALSE(trova(QStringLiteral("dettaglio_dipendente")));
    // A company document: no replacement; this user may not use the assistant.
    EXPECT_EQ(bottoni(), (QStringList{"apri", "elimina", "scarica", "condividi", "modifica"}));
    salvaPng(QStringLiteral("dettaglio_documento"));

    clicca(QStringLiteral("dettaglio_scarica"));
    ASSERT_TRUE(attendiMessaggio(QStringLiteral("File scaricato: d1.pdf")));
    ASSERT_EQ(m_saver->calls().size(), 1);
    // The saver must receive the very bytes that were archived, under the document's file name.
    EXPECT_EQ(m_saver->calls()[0].bytes, "%PDF-dvr");
    EXPECT_EQ(m_saver->calls()[0].suggestedName, QStringLiteral("d1.pdf"));
    // The server is told which action the link is for, not just which document.
    EXPECT_EQ(chiamate("apriDocumento").last().args.value("azione"), QStringLiteral("scarica"));

    clicca(QStringLiteral("dettaglio_condividi"));
    ASSERT_TRUE(
        attendiMessaggio(QStringLiteral("Link del documento copiato: incollalo dove vuoi")));
    EXPECT_EQ(m_appunti->text(), m_link_.value("d1"));

    // The fake opener takes no storage address: the launcher refuses it.
    clicca(QStringLiteral("dettaglio_apri"));
    ASSERT_TRUE(attendiMessaggio(QStringLiteral("Impossibile aprire il file")));
    // m_link_ is what the server will answer, m_link the opener that records addresses. Changing
    // the answer while the dialog is open works because the link is requested again at each click.
    m_link_["d1"] = QStringLiteral("https://files.example.com/d1?sig=1");
    clicca(QStringLiteral("dettaglio_apri"));
    ASSERT_TRUE(attendi([this] { return m_link->opened().size() == 1; }));
    EXPECT_EQ(m_link->opened()[0], QUrl("https://files.example.com/d1?sig=1"));
}

// A user allowed to use the assistant asks it about the document's file.
TEST_F(DettaglioDocumentoTest, ChiediASibeApreLaDomandaSulDocumento) {
    // Both flags are set for this account; with the plain rspp() of the previous test the button
    // was absent.
    rspp({{"puoUsareSibe", true}, {"consensoSibe", true}});
    const DocumentiRecord d = archiviato("d1", "Acme", "", "valutazione_rischi", "%PDF-dvr");
    ASSERT_TRUE(mostra(d));
    EXPECT_TRUE(bottoni().contains(QStringLiteral("chiedi_sibe")));
    clicca(QStringLiteral("dettaglio_chiedi_sibe"));
    ASSERT_TRUE(
        attendi([this] { return trova(QStringLiteral("popup_chiedi_a_sibe")) != nullptr; }));
    auto *titolo = trova<QLabel>(QStringLiteral("sibe_doc_titolo"));
    ASSERT_TRUE(titolo);
    // The question dialog has to be about the document it was opened from, which its title shows.
    EXPECT_TRUE(titolo->text().contains(QStringLiteral("Titolo d1")))
        << titolo->text().toStdString();
}

// Two failures with different messages: the server answers without a link, or the link is there
// but the file behind it cannot be read.
TEST_F(DettaglioDocumentoTest, LinkMancanteEFileIrraggiungibile) {
    rspp();
    const DocumentiRecord d = archiviato("d1", "Acme", "", "valutazione_rischi", "%PDF");
    ASSERT_TRUE(mostra(d));
    // An empty link must be caught before any download is tried.
    m_link_["d1"] = QString();
    clicca(QStringLiteral("dettaglio_scarica"));
    ASSERT_TRUE(attendiMessaggio(QStringLiteral("Il server non ha dato il link")));
    setHttpFetcher(m_http); // an address the storage does not own
    m_link_["d1"] = QStringLiteral("https://files.example.com/scaduto");
    // The fetcher answers this address with an error, whose text has to reach the user inside the
    // message.
    m_http->set(QUrl(m_link_["d1"]), core::Error{"http-error", "HTTP 403"});
    clicca(QStringLiteral("dettaglio_scarica"));
    ASSERT_TRUE(attendiMessaggio(
        QStringLiteral("Non riesco a leggere il file: Lettura del file fallita (HTTP 403)")));
    // Covers both attempts: neither may leave a file with the saver.
    EXPECT_TRUE(m_saver->calls().isEmpty());
}

// While a download waits for its link, further clicks on the file and edit buttons must have no
// effect, and the pending button shows that it is waiting.
TEST_F(DettaglioDocumentoTest, MentreScaricaGliAltriBottoniDelFileAspettano) {
    rspp();
    const DocumentiRecord d = archiviato("d1", "Acme", "u-mario", "valutazione_rischi", "%PDF");
    // Delays the answer by two seconds of the test clock, which keeps the download pending until
    // the clock is moved forward below.
    rispondi("apriDocumento", [this](const QJsonObject &) {
        return successo(QJsonObject{{"url", m_link_.value("d1")}}, std::chrono::seconds(2));
    });
    PopupDettaglioDocumento *popup = mostra(d, QStringLiteral("Mario Rossi"));
    ASSERT_TRUE(popup);
    EXPECT_EQ(valore("dipendente"), QStringLiteral("Mario Rossi"));
    clicca(QStringLiteral("dettaglio_scarica"));
    settle();
    EXPECT_EQ(popup->azioneInCorso(), QStringLiteral("scarica"));
    EXPECT_TRUE(trova(QStringLiteral("dettaglio_scarica_attesa")));
    // None of these clicks may count: the checks below expect the one request made by the download
    // and no edit dialog.
    for (const char *b : {"dettaglio_apri", "dettaglio_condividi", "dettaglio_modifica"})
        clicca(QLatin1String(b));
    settle();
    EXPECT_EQ(chiamate("apriDocumento").size(), 1);
    EXPECT_FALSE(trova(QStringLiteral("popup_modifica_documento")));
    // "ELIMINA" looks only at the busy flag.
    clicca(QStringLiteral("dettaglio_elimina"));
    settle();
    ASSERT_TRUE(trova(QStringLiteral("dialog_cancel")));
    // Cancelled, so the document must still be there at the end of the test.
    clicca(QStringLiteral("dialog_cancel"));
    // Three seconds go past the two-second delay, so the answer is released and the download can
    // finish.
    m_clock.advance(std::chrono::seconds(3));
    ASSERT_TRUE(attendiMessaggio(QStringLiteral("File scaricato: d1.pdf")));
    EXPECT_FALSE(popup->azioneInCorso());
    EXPECT_TRUE(leggi("documenti/d1").contains("titolo"));
}

// The information rows stay above the buttons whatever the title: they
// scroll when the frame is full, and each can be brought into view.
TEST_F(DettaglioDocumentoTest, LeRigheRestanoSopraIBottoni) {
    rspp();
    // 34 characters repeated 8 times make 272, cut to 250: a title long enough to fill the frame.
    const QString lungo =
        QStringLiteral("Attestato di formazione specifica ").repeated(8).left(250);
    const struct {
        const char *nome;
        QString titolo;
    } casi[] = {{"corto", QStringLiteral("DVR")}, {"lungo", lungo}};
    for (const auto &c : casi) {
        const QString id = QStringLiteral("d_") + QLatin1String(c.nome);
        const DocumentiRecord d = archiviato(id, "Acme", "u-mario", "formazione", "%PDF",
                                             {{"titolo", c.titolo},
                                              {"dataScadenza", giorno(2027, 1, 1)},
                                              {"dataCaricamento", giorno(2025, 3, 6)}});
        PopupDettaglioDocumento *popup = mostra(d, QStringLiteral("Mario Rossi"));
        ASSERT_TRUE(popup) << c.nome;
        settle();
        // Position and size in the popup's coordinates, so that widgets with different parents can
        // be compared.
        const auto rettangolo = [popup](QWidget *w) {
            return QRect(w->mapTo(popup, QPoint(0, 0)), w->size());
        };
        QWidget *titolo = trova(QStringLiteral("dettaglio_titolo"));
        QWidget *elimina = trova(QStringLiteral("dettaglio_elimina"));
        QWidget *file = trova(QStringLiteral("dettaglio_file"));
        ASSERT_TRUE(titolo && elimina && file) << c.nome;
        QScrollArea *scorri = nullptr;
        // Climbs from the file row through its parents to the first scroll area; if there is none,
        // the pointer stays null and the assertion below stops the test.
        for (QWidget *w = file; w && !scorri; w = w->parentWidget())
            scorri = qobject_cast<QScrollArea *>(w);
        ASSERT_TRUE(scorri) << c.nome;
        EXPECT_TRUE(scorri->isAncestorOf(titolo)) << "the title scrolls with the rows";
        EXPECT_LE(rettangolo(scorri).bottom(), rettangolo(elimina).top()) << c.nome;
        // The title must get at least the height its text needs at this width; less would mean the
        // layout squeezed it.
        EXPECT_GE(titolo->height(), titolo->heightForWidth(titolo->width())) << c.nome;
        EXPECT_LE(popup->height(), kPopupAltezzaMassima) << c.nome;
        // A maximum of 0 means there is nothing to scroll, which is expected for the short title
        // alone.
        if (QLatin1String(c.nome) == QLatin1String("corto")) {
            EXPECT_EQ(scorri->verticalScrollBar()->maximum(), 0) << "all rows shown at once";
        }
        salvaPng(QStringLiteral("dettaglio_documento_titolo_") + QLatin1String(c.nome));
        for (const char *riga : {"file", "scadenza", "caricato_il"}) {
            QWidget *r = trova(QStringLiteral("dettaglio_") + QLatin1String(riga));
            ASSERT_TRUE(r) << riga;
            // With zero margins this scrolls just as far as the row needs. The layout then has to
            // settle before positions are read.
            scorri->ensureWidgetVisible(r, 0, 0);
            settle();
            // The viewport is the part of the scroll area that really shows its rows; a row counts
            // as visible when it lies entirely inside.
            const QRect vista(scorri->viewport()->mapTo(popup, QPoint(0, 0)),
                              scorri->viewport()->size());
            EXPECT_TRUE(vista.contains(rettangolo(r))) << c.nome << " " << riga;
        }
        clicca(QStringLiteral("fuori_popup"));
        // Waits until the dialog is gone, otherwise trova could find this one on the next round in
        // place of the new one.
        ASSERT_TRUE(
            attendi([this] { return !trova(QStringLiteral("popup_dettaglio_documento")); }));
    }
}

// Long texts stay within the dialog: the title wraps inside its width, a word
// or a file name too long for a line ends in "…", and the assistant's label
// shrinks, then is cut with "…".
TEST_F(DettaglioDocumentoTest, ITestiLunghiRestanoNelDialogo) {
    rspp({{"puoUsareSibe", true}, {"consensoSibe", true}});
    const QString lungo = QStringLiteral("Verbale della riunione periodica di prevenzione e "
                                         "protezione dai rischi con il medico competente e il "
                                         "rappresentante dei lavoratori per la sicurezza");
    // Has no spaces to wrap at, so it has to be shortened, unlike the title above that breaks
    // between words.
    const QString parola = QStringLiteral("Attestato_formazione_specifica_rischio_alto_2025");
    const QString file = QStringLiteral("attestato_formazione_specifica_rischio_alto_mario_"
                                        "rossi_2025_definitivo_firmato.pdf");
    const struct {
        const char *nome;
        QString titolo;
    } casi[] = {{"lungo", lungo}, {"una_parola", parola}};
    for (const auto &c : casi) {
        SCOPED_TRACE(c.nome);
        const QString id = QStringLiteral("d_") + QLatin1String(c.nome);
        const DocumentiRecord d = archiviato(id, "Acme", "", "valutazione_rischi", "%PDF",
                                             {{"titolo", c.titolo}, {"fileName", file}});
        PopupDettaglioDocumento *popup = mostra(d);
        ASSERT_TRUE(popup);
        settle();
        const auto rettangolo = [popup](QWidget *w) {
            return QRect(w->mapTo(popup, QPoint(0, 0)), w->size());
        };
        auto *titolo = trova<TestoRidotto>(QStringLiteral("dettaglio_titolo"));
        auto *nomeFile = trova<TestoRidotto>(QStringLiteral("dettaglio_file"));
        auto *righe = trova<QScrollArea>(QStringLiteral("dettaglio_righe"));
        ASSERT_TRUE(titolo && nomeFile && righe);
        salvaPng(QStringLiteral("dettaglio_documento_testi_") + QLatin1String(c.nome));
        for (TestoRidotto *t : {titolo, nomeFile}) {
            // The rows scroll: what is checked is what shows once scrolled to.
            righe->ensureWidgetVisible(t, 0, 0);
            settle();
            EXPECT_TRUE(rettangolo(righe->viewport()).contains(rettangolo(t)))
                << t->objectName().toStdString();
            // Measured with the widget's own font, line by line, because a widget inside the
            // viewport could still draw text wider than itself.
            for (const QString &riga : t->righeMostrate())
                EXPECT_LE(t->fontMetrics().horizontalAdvance(riga), t->width())
                    << riga.toStdString();
        }
        const QStringList lineeTitolo = titolo->righeMostrate();
        if (QLatin1String(c.nome) == QLatin1String("lungo")) {
            EXPECT_GT(lineeTitolo.size(), 2);
            // Lines break at spaces, so joining them with one space must give back the whole
            // title; a cut or a lost word would show here.
            EXPECT_EQ(lineeTitolo.join(QLatin1Char(' ')), lungo) << "no word lost";
        } else {
            // A single word may not spread over several lines: one line, ending in "…".
            ASSERT_EQ(lineeTitolo.size(), 1);
            EXPECT_TRUE(lineeTitolo.first().endsWith(QStringLiteral("…")));
        }
        ASSERT_EQ(nomeFile->righeMostrate().size(), 1);
        EXPECT_TRUE(nomeFile->righeMostrate().first().endsWith(QStringLiteral("…")));
        // Shortening concerns the display alone; the row still holds the complete file name.
        EXPECT_EQ(valore("file"), file);

        QWidget *sibe = trova(QStringLiteral("dettaglio_chiedi_sibe"));
        auto *etichetta = trova<QLabel>(QStringLiteral("dettaglio_chiedi_sibe_testo"));
        ASSERT_TRUE(sibe && etichetta);
        EXPECT_TRUE(rettangolo(sibe).contains(rettangolo(etichetta)));
        // 12 is the smallest size the label may shrink to.
        EXPECT_GE(etichetta->font().pointSizeF(), 12);
        EXPECT_LE(etichetta->fontMetrics().horizontalAdvance(etichetta->text()),
                  etichetta->width());
        // Either the whole label is shown, at whatever size fits, or it is cut, and then the font
        // must already be at 12: shrinking comes before cutting.
        EXPECT_TRUE(etichetta->text() == QLatin1String("CHIEDI A SIBE") ||
                    (etichetta->text().endsWith(QStringLiteral("…")) &&
                     etichetta->font().pointSizeF() == 12))
            << etichetta->text().toStdString() << " " << etichetta->font().pointSizeF();
        salvaPng(QStringLiteral("dettaglio_documento_testi_file_") + QLatin1String(c.nome));
        clicca(QStringLiteral("fuori_popup"));
        ASSERT_TRUE(
            attendi([this] { return !trova(QStringLiteral("popup_dettaglio_documento")); }));
    }
}

// For an employee's contract this account sees the rows, without the buttons that open, download
// or share the file. Deleting, editing and replacing remain, the last because the document belongs
// to an employee.
TEST_F(DettaglioDocumentoTest, SoloRigaVedeIDatiEGliScrittiNonIlFile) {
    rspp();
    const DocumentiRecord d = archiviato("d1", "Acme", "u-mario", "contratto", "%PDF");
    ASSERT_TRUE(mostra(d, QStringLiteral("Mario Rossi")));
    EXPECT_EQ(bottoni(), (QStringList{"elimina", "modifica", "sostituisci"}));
    EXPECT_EQ(valore("categoria"), QStringLiteral("CONTRATTO"));
}

// The reverse of the contract case: an employer can open, download and share the file but gets
// none of the buttons that change the archive.
TEST_F(DettaglioDocumentoTest, IlDatoreVedeInSolaLettura) {
    account("dora@acme.it", {{"azienda", "Acme"}, {"datoreDi", "Acme"}, {"name", "Dora"}});
    const DocumentiRecord d = archiviato("d1", "Acme", "u-mario", "valutazione_rischi", "%PDF");
    // Signs in before mostra, which would otherwise open the app without this address.
    ASSERT_TRUE(apri("dora@acme.it"));
    ASSERT_TRUE(mostra(d));
    EXPECT_EQ(bottoni(), (QStringList{"apri", "scarica", "condividi"}));
    // Nor does the deletion dialog list him anything.
    clicca(QStringLiteral("fuori_popup"));
    // The document is handed to the deletion dialog directly, and the dialog must filter it out
    // itself, ending with its empty text.
    ASSERT_TRUE(mostraPopup(new PopupEliminaDocumento({d})));
    auto *vuoto = trova<QLabel>(QStringLiteral("testo_vuoto"));
    ASSERT_TRUE(vuoto);
    EXPECT_EQ(vuoto->text(), QStringLiteral("Nessun documento nell'ambito"));
}

// Takes the same category whose file the safety officer could not reach: an account with the
// personnel level gets the download, and the replacement too.
TEST_F(DettaglioDocumentoTest, LUfficioPersonaleRaggiungeIlFileDiOgniCategoria) {
    account("hr@acme.it", {{"azienda", "Acme"}, {"livelloGestione", "QuadroHR"}, {"name", "Ugo"}});
    const DocumentiRecord d = archiviato("d1", "Acme", "u-mario", "contratto", "%PDF");
    // Starting and signing in are separate steps here, done before mostra so that it finds the app
    // already running.
    avvia();
    accedi("hr@acme.it");
    ASSERT_TRUE(mostra(d));
    EXPECT_TRUE(bottoni().contains("scarica"));
    EXPECT_TRUE(bottoni().contains("sostituisci"));
}

} // namespace
} // namespace orv::test
