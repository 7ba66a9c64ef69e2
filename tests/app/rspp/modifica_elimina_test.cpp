/*
 * Drives the dialogs that edit, replace and delete archived documents through their named widgets,
 * then compares the stored records and files with what the user asked for. A test stores its
 * documents first and opens a dialog on a record read at that moment. Writes end later than the
 * click that starts them, so the tests wait for the outcome message, or for the stored state
 * itself, before checking. Writes can also be refused or held, to check what remains after a
 * failure and what happens when a dialog is closed midway.
 */
#include "rspp/documenti/popup_dettaglio_documento.h"
#include "rspp/documenti/popup_elimina_documento.h"
#include "rspp/documenti/popup_modifica_documento.h"
#include "tests/app/rspp/dialoghi_archivio_test.h"

#include "platform/ui/overlay.h"
#include "tessel_flow/widgets/tessel_flow_drop_down.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>

#include <functional>

namespace orv::test {
namespace {

class ModificaEliminaTest : public DialoghiArchivioTest {
protected:
    void SetUp() override {
        // The base goes first: it installs the document dialogs that the tests open.
        DialoghiArchivioTest::SetUp();
        rspp();
        // The tests pick options by position: option 0 of the categories must be
        // "valutazione_rischi" and option 1 of its sub-categories "dvr_perpetuo", which
        // `senzaScadenza` marks as having no expiry. Changing these lists means changing those
        // clicks.
        categoria("valutazione_rischi", "Valutazione rischi", true,
                  {{"sottocategorie", QStringList{"dvr", "dvr_perpetuo"}},
                   {"senzaScadenza", QStringList{"dvr_perpetuo"}}});
        categoria("formazione", "Formazione", false,
                  {{"sottocategorie", QStringList{"corso_base"}}});
    }
    // The options may arrive after the dialog is shown. The box is looked up again at each
    // attempt, so it may also appear late.
    bool attendiTendina(const QString &nome) {
        return attendi([&] {
            auto *d = trova<DropDownBox>(nome);
            return d && d->optionCount() > 0;
        });
    }
    // A missing box gives an empty text, so the comparison in the test fails instead of a null
    // pointer being used.
    QString mostrato(const QString &nome) const {
        auto *d = trova<DropDownBox>(nome);
        return d ? d->shownText() : QString();
    }
    void mostraDettaglio(const DocumentiRecord &d) {
        ASSERT_TRUE(mostraPopup(new PopupDettaglioDocumento(d, std::nullopt)));
    }
    // The file is queued before the click, so the picker has an answer ready when the dialog asks.
    // The replacement then stops at the date picker: the caller must go on with `annullaScelta` or
    // `scegliData`, or nothing is written.
    void sostituisciCon(const QString &nome, const QByteArray &byte) {
        m_picker->queue(QList<desktop::PickedFile>{
            desktop::PickedFile{nome, QStringLiteral("/tmp/") + nome, byte, byte.size()}});
        clicca(QStringLiteral("dettaglio_sostituisci"));
        settle();
    }
};

TEST_F(ModificaEliminaTest, ModificaDiUnDocumento) {
    archiviato("d1", "Acme", "", "valutazione_rischi", "%PDF",
               {{"sottocategoria", "dvr_vecchio"}, {"dataScadenza", giorno(2027, 1, 1)}});
    mostraDettaglio(record("d1"));
    clicca(QStringLiteral("dettaglio_modifica"));
    ASSERT_TRUE(attendiTendina(QStringLiteral("modifica_categoria")));
    auto *intestazione = trova<QLabel>(QStringLiteral("modifica_intestazione"));
    ASSERT_TRUE(intestazione);
    EXPECT_EQ(intestazione->text(), QStringLiteral("modifica \"Titolo d1\""));
    // A sub-category no longer listed shows the hint and is saved unchanged.
    EXPECT_EQ(mostrato("modifica_sottocategoria"), QStringLiteral("sottocategoria"));
    salvaPng(QStringLiteral("modifica_documento"));
    // Clears the date in the form; the record changes only on saving.
    clicca(QStringLiteral("modifica_emissione_azzera"));
    settle();
    EXPECT_EQ(trova<QLabel>(QStringLiteral("modifica_emissione_valore"))->text(),
              QStringLiteral("—"));
    // A title made of blanks counts as empty. The message is checked without waiting because the
    // refusal comes before any write.
    digita(QStringLiteral("modifica_titolo"), QStringLiteral("   "));
    clicca(QStringLiteral("modifica_salva"));
    EXPECT_EQ(messaggio(), QStringLiteral("Dai un titolo al documento"));

    // A refused update keeps the dialog.
    digita(QStringLiteral("modifica_titolo"), QStringLiteral(" DVR 2026 "));
    // The callback receives the path of the write and returns an error code; the dialog shows it
    // in words, as "scrittura rifiutata".
    rifiutaScritture([](const QString &) { return QStringLiteral("permission-denied"); });
    clicca(QStringLiteral("modifica_salva"));
    ASSERT_TRUE(attendiMessaggio(QStringLiteral("Modifica rifiutata: scrittura rifiutata")));
    EXPECT_TRUE(trova(QStringLiteral("popup_modifica_documento")));
    rifiutaScritture({});

    // Enter in the title saves, as "SALVA" does.
    QTest::keyClick(trova(QStringLiteral("modifica_titolo")), Qt::Key_Return);
    ASSERT_TRUE(attendiMessaggio(QStringLiteral("Documento aggiornato")));
    // A successful save closes the detail dialog underneath as well as the edit dialog.
    EXPECT_TRUE(attendi([this] {
        return !trova(QStringLiteral("popup_modifica_documento")) &&
               !trova(QStringLiteral("popup_dettaglio_documento"));
    }));
    const QVariantMap d = leggi("documenti/d1");
    // The blanks around the typed title are gone.
    EXPECT_EQ(d.value("titolo"), QStringLiteral("DVR 2026"));
    EXPECT_EQ(d.value("sottocategoria"), QStringLiteral("dvr_vecchio"));
    // A cleared date stays in the record as a null value: the field is present but not valid. The
    // expiry, left alone in the form, keeps its value.
    EXPECT_TRUE(d.contains("dataEmissione"));
    EXPECT_FALSE(d.value("dataEmissione").isValid());
    EXPECT_TRUE(d.value("dataScadenza").isValid());
}

TEST_F(ModificaEliminaTest, CategoriaScomparsaEMaiScadente) {
    // No category "sparita" is set up, so the drop-down has nothing to select and shows its hint.
    documento("d2", "Acme", "", "sparita", "x", "Vecchio", {{"dataScadenza", giorno(2027, 1, 1)}});
    ASSERT_TRUE(mostraPopup(new PopupModificaDocumento(record("d2"))));
    ASSERT_TRUE(attendiTendina(QStringLiteral("modifica_categoria")));
    EXPECT_EQ(mostrato("modifica_categoria"), QStringLiteral("categoria"));
    // Unlike an unlisted sub-category, an unlisted category blocks saving until another one is
    // chosen.
    clicca(QStringLiteral("modifica_salva"));
    EXPECT_EQ(messaggio(), QStringLiteral("Seleziona la categoria"));
    clicca(QStringLiteral("modifica_categoria"));
    clicca(QStringLiteral("dropdown_option_0"));
    settle();
    clicca(QStringLiteral("modifica_sottocategoria"));
    clicca(QStringLiteral("dropdown_option_1"));
    settle();
    // A sub-category without expiry hides the date field, and saving then empties the expiry
    // already stored, here 1 January 2027.
    EXPECT_FALSE(trova(QStringLiteral("modifica_scadenza")));
    clicca(QStringLiteral("modifica_salva"));
    ASSERT_TRUE(attendiMessaggio(QStringLiteral("Documento aggiornato")));
    const QVariantMap d = leggi("documenti/d2");
    EXPECT_EQ(d.value("categoria"), QStringLiteral("valutazione_rischi"));
    EXPECT_EQ(d.value("sottocategoria"), QStringLiteral("dvr_perpetuo"));
    EXPECT_FALSE(d.value("dataScadenza").isValid());
}

TEST_F(ModificaEliminaTest, SostituzioneDelFile) {
    archiviato("d1", "Acme", "u-mario", "formazione", "%PDF-vecchio",
               {{"dataScadenza", giorno(2027, 1, 1)}, {"hash", "vecchio"}});
    // Read before the replacement, since the record will afterwards point to the new file.
    const QString vecchio = leggi("documenti/d1").value("percorsoStorage").toString();

    // A cancelled date keeps the expiry; the stored digest follows the new file.
    mostraDettaglio(record("d1"));
    sostituisciCon(QStringLiteral("nuovo.pdf"), "%PDF-nuovo");
    ASSERT_TRUE(trova(QStringLiteral("date_picker_cancel")));
    annullaScelta();
    ASSERT_TRUE(attendiMessaggio(QStringLiteral("Documento sostituito")));
    QVariantMap d = leggi("documenti/d1");
    const QString nuovo = d.value("percorsoStorage").toString();
    EXPECT_NE(nuovo, vecchio);
    EXPECT_EQ(d.value("fileName"), QStringLiteral("nuovo.pdf"));
    // The digest must have been computed again: 64 characters take the place of the stored
    // "vecchio".
    EXPECT_EQ(d.value("hash").toString().size(), 64);
    EXPECT_EQ(d.value("dataScadenza").toDateTime(), giorno(2027, 1, 1));
    EXPECT_FALSE(d.contains("fileUrl"));
    // The new file is the only one left, so the replaced one has been removed from storage.
    EXPECT_EQ(fileArchiviati(), QStringList{nuovo});

    // A picked day overwrites it.
    mostraDettaglio(record("d1"));
    sostituisciCon(QStringLiteral("terzo.pdf"), "%PDF-3");
    scegliData(QDate(2028, 2, 3));
    ASSERT_TRUE(attendiMessaggio(QStringLiteral("Documento sostituito")));
    d = leggi("documenti/d1");
    // Only the day is compared; the time stored with a picked date is not fixed here.
    EXPECT_EQ(d.value("dataScadenza").toDateTime().date(), QDate(2028, 2, 3));

    // A refused update deletes the new object and leaves the record.
    const QVariantMap prima = leggi("documenti/d1");
    const QStringList file = fileArchiviati();
    mostraDettaglio(record("d1"));
    rifiutaScritture([](const QString &) { return QStringLiteral("permission-denied"); });
    sostituisciCon(QStringLiteral("quarto.pdf"), "%PDF-4");
    annullaScelta();
    ASSERT_TRUE(attendiMessaggio(QStringLiteral("Sostituzione rifiutata: scrittura rifiutata")));
    EXPECT_EQ(leggi("documenti/d1"), prima);
    EXPECT_EQ(fileArchiviati(), file);
}

TEST_F(ModificaEliminaTest, EliminazioneMultipla) {
    for (const char *id : {"a1", "a2", "a3", "a4"})
        archiviato(QLatin1String(id), "Acme", "", "valutazione_rischi", "%PDF");
    QList<DocumentiRecord> documenti;
    for (const char *id : {"a1", "a2", "a3", "a4"})
        documenti << record(QLatin1String(id));
    ASSERT_TRUE(mostraPopup(new PopupEliminaDocumento(documenti)));
    clicca(QStringLiteral("elimina_documenti"));
    // With nothing ticked the dialog only shows a message and does not get as far as asking for
    // confirmation.
    EXPECT_EQ(messaggio(), QStringLiteral("Seleziona almeno un documento"));
    EXPECT_FALSE(trova(QStringLiteral("dialog_confirm")));

    for (int i : {0, 1, 2})
        clicca(QStringLiteral("riga_selezione_%1").arg(i));
    // Ticked rows hidden by the search are deleted too.
    digita(QStringLiteral("elimina_cerca"), QStringLiteral("a4"));
    settle();
    // The search leaves "a4" as the only row, so it is now row 0. The tick adds to the three made
    // before, for four in all.
    clicca(QStringLiteral("riga_selezione_0"));
    digita(QStringLiteral("elimina_cerca"), QStringLiteral("zzz"));
    settle();
    EXPECT_TRUE(trova(QStringLiteral("testo_vuoto")));
    salvaPng(QStringLiteral("elimina_documenti"));
    // Refuses the write on "a2" alone; an empty string lets a write through.
    rifiutaScritture([](const QString &p) {
        return p == QLatin1String("documenti/a2") ? QStringLiteral("permission-denied") : QString();
    });
    clicca(QStringLiteral("elimina_documenti"));
    settle();
    clicca(QStringLiteral("dialog_confirm"));
    // Four were ticked and one was refused. The dialog stays open with just "a2" ticked, and its
    // file stays along with its record: a file must not go while the record that points to it
    // remains.
    ASSERT_TRUE(attendiMessaggio(QStringLiteral("3 eliminati, 1 rifiutati: scrittura rifiutata")));
    auto *popup =
        qobject_cast<PopupEliminaDocumento *>(trova(QStringLiteral("popup_elimina_documento")));
    ASSERT_TRUE(popup);
    EXPECT_EQ(popup->selezionati(), QSet<QString>{"a2"});
    EXPECT_EQ(documentiSalvati().keys(), QStringList{"a2"});
    EXPECT_EQ(fileArchiviati(), QStringList{"rspp/Acme/1_a2.pdf"});

    // "Annulla" deletes nothing; then the last one goes.
    rifiutaScritture({});
    // The tick on "a2" is still there, so the button works without selecting again, both now and
    // after the cancellation.
    clicca(QStringLiteral("elimina_documenti"));
    settle();
    clicca(QStringLiteral("dialog_cancel"));
    settle();
    EXPECT_EQ(documentiSalvati().keys(), QStringList{"a2"});
    clicca(QStringLiteral("elimina_documenti"));
    settle();
    clicca(QStringLiteral("dialog_confirm"));
    ASSERT_TRUE(attendiMessaggio(QStringLiteral("Documento eliminato")));
    EXPECT_TRUE(documentiSalvati().isEmpty());
    EXPECT_TRUE(fileArchiviati().isEmpty());
}

TEST_F(ModificaEliminaTest, EliminazioneDalDettaglioConSoloFileUrl) {
    archiviato("d1", "Acme", "", "valutazione_rischi", "%PDF");
    // The address can be asked for only once the file exists, so the document is stored twice: the
    // second time with an empty storage path and the address in `fileUrl`. Deletion then has to
    // work out the file from the address alone.
    const QUrl url = *esegui(m_storage->downloadUrl("rspp/Acme/1_d1.pdf"));
    archiviato("d1", "Acme", "", "valutazione_rischi", "%PDF",
               {{"percorsoStorage", ""}, {"fileUrl", url.toString()}});
    // A file of a company outside the archive is never deleted.
    archiviato("d2", "Gamma", "", "valutazione_rischi", "%PDF");
    mostraDettaglio(record("d1"));
    clicca(QStringLiteral("dettaglio_elimina"));
    settle();
    clicca(QStringLiteral("dialog_confirm"));
    ASSERT_TRUE(attendiMessaggio(QStringLiteral("Documento eliminato")));
    EXPECT_EQ(documentiSalvati().keys(), QStringList{"d2"});
    EXPECT_EQ(fileArchiviati(), QStringList{"rspp/Gamma/1_d2.pdf"});
    mostraDettaglio(record("d2"));
    clicca(QStringLiteral("dettaglio_elimina"));
    settle();
    clicca(QStringLiteral("dialog_confirm"));
    ASSERT_TRUE(attendiMessaggio(QStringLiteral("Documento eliminato")));
    // The dialog reports the deletion, yet the file under "Gamma" is still in storage.
    EXPECT_EQ(fileArchiviati(), QStringList{"rspp/Gamma/1_d2.pdf"});
}

// Each document dialog closed (Esc, a click outside) while its write is held:
// the write and the stored file's removal still finish; the dialog, gone, is
// not touched and shows no outcome.
TEST_F(ModificaEliminaTest, DialoghiChiusiMentreScrivono) {
    struct Caso {
        const char *nome;
        // Stores the document, opens the dialog and starts the write.
        std::function<void()> avvia;
        // What is stored once the write has finished.
        std::function<void()> verifica;
        QString esitoNonMostrato;
    };
    // Shared by the cases: `personale` sets it afresh on each run, and the checks use it to see
    // that the old file is gone.
    QString vecchio;
    const auto personale = [&] {
        archiviato("d1", "Acme", "u-mario", "formazione", "%PDF-vecchio");
        vecchio = leggi("documenti/d1").value("percorsoStorage").toString();
    };
    // The helper that closes the dialog waits for the write alone. The file is removed after that,
    // so record and file are polled together instead of being read once.
    const auto eliminato = [&] {
        EXPECT_TRUE(attendi([&] {
            return leggi("documenti/d1").isEmpty() && !fileArchiviati().contains(vecchio);
        }));
    };
    const Caso casi[] = {
        {"sostituzione",
         [&] {
             personale();
             mostraDettaglio(record("d1"));
             // Writes are held only once the document is stored and the dialog is open, so the
             // write waited for is the dialog's own.
             trattieniScritture();
             sostituisciCon(QStringLiteral("nuovo.pdf"), "%PDF-nuovo");
             // Dismissing the date picker starts the write and leaves the detail dialog as the one
             // open overlay, which `chiudiMentreScrive` requires.
             annullaScelta();
         },
         [&] {
             EXPECT_TRUE(attendi([&] { return !fileArchiviati().contains(vecchio); }));
             const QVariantMap d = leggi("documenti/d1");
             EXPECT_EQ(d.value("fileName"), QStringLiteral("nuovo.pdf"));
             EXPECT_TRUE(fileArchiviati().contains(d.value("percorsoStorage").toString()));
         },
         QStringLiteral("Documento sostituito")},
        {"eliminazione dal dettaglio",
         [&] {
             personale();
             mostraDettaglio(record("d1"));
             trattieniScritture();
             clicca(QStringLiteral("dettaglio_elimina"));
             settle();
             // The confirmation must be gone by the time the write is held, because exactly one
             // overlay may be open when the dialog is closed.
             clicca(QStringLiteral("dialog_confirm"));
         },
         eliminato, QStringLiteral("Documento eliminato")},
        {"eliminazione multipla",
         [&] {
             personale();
             ASSERT_TRUE(mostraPopup(new PopupEliminaDocumento({record("d1")})));
             clicca(QStringLiteral("riga_selezione_0"));
             trattieniScritture();
             clicca(QStringLiteral("elimina_documenti"));
             settle();
             clicca(QStringLiteral("dialog_confirm"));
         },
         eliminato, QStringLiteral("Documento eliminato")},
        {"modifica",
         [&] {
             archiviato("d1", "Acme", "", "valutazione_rischi", "%PDF",
                        {{"sottocategoria", "dvr"}, {"dataScadenza", giorno(2027, 1, 1)}});
             ASSERT_TRUE(mostraPopup(new PopupModificaDocumento(record("d1"))));
             ASSERT_TRUE(attendiTendina(QStringLiteral("modifica_categoria")));
             digita(QStringLiteral("modifica_titolo"), QStringLiteral("DVR 2026"));
             trattieniScritture();
             clicca(QStringLiteral("modifica_salva"));
         },
         [&] { EXPECT_EQ(leggi("documenti/d1").value("titolo"), QStringLiteral("DVR 2026")); },
         QStringLiteral("Documento aggiornato")},
    };
    for (const Caso &c : casi) {
        // Each case runs twice from the start, because `avvia` stores "d1" again before opening
        // its dialog.
        for (const bool esc : {true, false}) {
            SCOPED_TRACE(std::string(c.nome) + (esc ? ", Esc" : ", clic fuori"));
            c.avvia();
            // An assertion that fails inside a helper ends only that helper; this wrapper ends the
            // test too, so the checks below do not run on a half-finished step.
            ASSERT_NO_FATAL_FAILURE(chiudiMentreScrive(esc));
            // Gives the code that follows the write time to run after the dialog is destroyed, so
            // that a late message would already be visible to the checks below.
            QTest::qWait(50);
            settle();
            c.verifica();
            EXPECT_NE(messaggio(), c.esitoNonMostrato);
            EXPECT_TRUE(ui::ModalOverlay::openOverlays(m_app).isEmpty());
        }
    }
}

} // namespace
} // namespace orv::test
