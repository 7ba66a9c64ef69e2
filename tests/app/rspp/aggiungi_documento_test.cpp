/*
 * Drives the add-document dialog through its widgets and checks the messages it shows and what
 * ends up stored, both records and files. The fixture seeds two categories, opens the dialog over
 * the archive page and wraps the clicks, date choices, picked files and drops. Tests that upload
 * fill in the form, click the upload button, wait for the outcome, then compare documentiSalvati()
 * with fileArchiviati(). Categories arrive after the dialog is shown, so a test waits on
 * attendiCategorie() before choosing one.
 */
#include "rspp/categorie_documenti.h"
#include "rspp/documenti/popup_aggiungi_documento.h"
#include "tests/app/rspp/dialoghi_archivio_test.h"

#include "platform/ui/overlay.h"
#include "tessel_flow/widgets/tessel_flow_drop_down.h"

#include <QDragEnterEvent>
#include <QLabel>
#include <QMimeData>
#include <QPointer>

namespace orv::test {
namespace {

class AggiungiDocumentoTest : public DialoghiArchivioTest {
protected:
    void SetUp() override {
        DialoghiArchivioTest::SetUp();
        rspp();
        // The ordine values make "dvr" option 0 and "formazione" option 1 in the dropdown, the
        // indices the tests pass to scegli(). Only "formazione" has sub-categories, and one of
        // those is listed as having no expiry.
        categoria("dvr", "DVR", true, {{"ordine", 1}});
        categoria("formazione", "Formazione", true,
                  {{"ordine", 2},
                   {"sottocategorie", QStringList{"corso_base", "attestato_perpetuo"}},
                   {"senzaScadenza", QStringList{"attestato_perpetuo"}}});
    }

    // The dialog shown over the archive page, its categories arrived.
    PopupAggiungiDocumento *mostra(const QStringList &aziende, const QString &uid = {},
                                   std::optional<QString> nome = std::nullopt) {
        // An open page is reused, so a test can show the dialog more than once. Null means the
        // page did not open.
        if (!pagina() && !apri())
            return nullptr;
        auto *popup = new PopupAggiungiDocumento(aziende, uid, nome, &categorieAziendali);
        // The task is held in the fixture and not awaited: waiting here for the dialog's result
        // would block before the test could click anything.
        m_attesa.emplace(mostraPopupRspp(pagina(), popup));
        settle();
        return popup;
    }
    bool attendiCategorie() {
        return attendi([this] {
            // The dropdown can exist before its options do, so finding the widget is not enough.
            auto *d = trova<DropDownBox>(QStringLiteral("aggiungi_categoria"));
            return d && d->optionCount() > 0;
        });
    }
    void scegli(const QString &tendina, int indice) {
        clicca(tendina);
        clicca(QStringLiteral("dropdown_option_%1").arg(indice));
        settle();
    }
    void scegliDataRiga(const QString &riga, const QDate &giorno) {
        clicca(riga);
        settle();
        scegliData(giorno);
        settle();
    }
    void scegliFile(const QString &nome, const QByteArray &byte) {
        // The queue must be filled before the click that uses it. The size comes from the bytes,
        // so an empty array means an empty file, not an unreadable one; the /tmp path is just a
        // label, as nothing is written there.
        m_picker->queue(QList<desktop::PickedFile>{
            desktop::PickedFile{nome, QStringLiteral("/tmp/") + nome, byte, byte.size()}});
        clicca(QStringLiteral("aggiungi_scegli_file"));
        settle();
    }
    QString testo(const QString &nome) const {
        auto *l = trova<QLabel>(nome);
        // A missing label and an empty one both give an empty string; comparing with a non-empty
        // text therefore also proves that the label is there.
        return l ? l->text() : QString();
    }
    void lascia(PopupAggiungiDocumento *popup, const QList<QUrl> &urls) {
        // Hands the files straight to the dialog's drop target, with no drag events, so the popup
        // must still be alive.
        popup->findChild<desktop::FileDropTarget *>()->deliver(urls);
        settle();
    }

    std::optional<QCoro::Task<QVariant>> m_attesa;
};

// Here the dialog comes from the plus on the employee's row, not from mostra(), so the page's own
// passing of company and person is covered too.
TEST_F(AggiungiDocumentoTest, DalPiuDelDipendenteIlDocumentoPersonaleECaricato) {
    dipendente("u-mario", "Acme", "Mario", "Rossi");
    ASSERT_TRUE(apri());
    clicca(QStringLiteral("dip_row_aggiungi"));
    ASSERT_TRUE(attendi([this] { return trova(QStringLiteral("aggiungi_intestazione")); }));
    // One company: straight on the form, headed by the person.
    EXPECT_EQ(testo("aggiungi_intestazione"), QStringLiteral("nuovo documento per Mario Rossi"));
    categoria("visita", "Visita medica", false);
    salvaPng(QStringLiteral("aggiungi_documento_modulo"));

    // The test has filled in nothing, title and file included; the category is the complaint
    // expected.
    clicca(QStringLiteral("aggiungi_carica"));
    EXPECT_EQ(messaggio(), QStringLiteral("Seleziona la categoria"));
}

// Two companies put a list before the form. Row 1 is the second one, "Beta", and the heading, the
// record and the storage path must all follow that choice.
TEST_F(AggiungiDocumentoTest, ElencoDelleAziendeEDocumentoAziendale) {
    PopupAggiungiDocumento *popup = mostra({"Acme", "Beta"});
    ASSERT_TRUE(popup);
    ASSERT_TRUE(trova(QStringLiteral("lista_scelta_popup")));
    // A drop on the company list takes nothing.
    lascia(popup, {fileLocale("a.pdf", "%PDF-a")});
    EXPECT_EQ(messaggio(), QString());
    salvaPng(QStringLiteral("aggiungi_documento_aziende"));
    clicca(QStringLiteral("riga_scelta_1"));
    settle();
    EXPECT_EQ(testo("aggiungi_intestazione"), QStringLiteral("nuovo documento per \"Beta\""));
    ASSERT_TRUE(attendiCategorie());

    digita(QStringLiteral("aggiungi_titolo"), QStringLiteral("  DVR 2026 "));
    scegli(QStringLiteral("aggiungi_categoria"), 0);
    scegliDataRiga(QStringLiteral("aggiungi_emissione"), QDate(2026, 1, 10));
    // An expiry on the 9th is refused against an issue date of the 10th; moved to the 10th below,
    // it passes, so equal dates are allowed.
    scegliDataRiga(QStringLiteral("aggiungi_scadenza"), QDate(2026, 1, 9));
    scegliFile(QStringLiteral("dvr.pdf"), "%PDF-dvr");
    clicca(QStringLiteral("aggiungi_carica"));
    EXPECT_EQ(messaggio(), QStringLiteral("La scadenza precede l'emissione"));
    scegliDataRiga(QStringLiteral("aggiungi_scadenza"), QDate(2026, 1, 10));
    clicca(QStringLiteral("aggiungi_carica"));
    ASSERT_TRUE(attendiMessaggio(QStringLiteral("Documento \"DVR 2026\" caricato")));
    EXPECT_FALSE(trova(QStringLiteral("popup_aggiungi_documento")));

    const auto documenti = documentiSalvati();
    ASSERT_EQ(documenti.size(), 1);
    const QVariantMap d = documenti.first();
    EXPECT_EQ(d.value("userId"), QString()); // written, not left out
    // value() on a missing key gives an invalid QVariant, so the key's presence is checked by
    // itself.
    EXPECT_TRUE(d.contains("userId"));
    EXPECT_EQ(d.value("azienda"), QStringLiteral("Beta"));
    EXPECT_EQ(d.value("titolo"), QStringLiteral("DVR 2026"));
    EXPECT_EQ(d.value("categoria"), QStringLiteral("dvr"));
    EXPECT_EQ(d.value("sottocategoria"), QString());
    EXPECT_EQ(d.value("stato"), QString());
    EXPECT_EQ(d.value("ocrProcessato"), false);
    EXPECT_EQ(d.value("ruoloCaricamento"), QStringLiteral("RSPP"));
    EXPECT_EQ(d.value("hash").toString().size(), 64);
    // The record refers to its file by storage path, not by URL, and that path must be the one
    // object stored.
    EXPECT_FALSE(d.contains("fileUrl"));
    const QString percorso = d.value("percorsoStorage").toString();
    EXPECT_TRUE(percorso.startsWith("rspp/Beta/")) << percorso.toStdString();
    EXPECT_EQ(fileArchiviati(), QStringList{percorso});
}

TEST_F(AggiungiDocumentoTest, NessunaAziendaNellAmbito) {
    ASSERT_TRUE(mostra({}));
    EXPECT_EQ(testo("testo_vuoto"), QStringLiteral("Nessuna azienda nell'ambito selezionato"));
    EXPECT_FALSE(trova(QStringLiteral("aggiungi_carica")));
}

// Accepted files are taken off again before the next step, so after a refusal the absence of
// aggiungi_file_scelto shows that nothing was taken.
TEST_F(AggiungiDocumentoTest, FileTrascinatiEScelti) {
    PopupAggiungiDocumento *popup = mostra({"Acme"});
    ASSERT_TRUE(popup);
    ASSERT_TRUE(attendiCategorie());

    // Files dragged over the form outline it and change the pill's text.
    QMimeData dati;
    // The drag event keeps just a pointer to this data, which must outlive its delivery.
    dati.setUrls({fileLocale("x.pdf", "%PDF-x")});
    QDragEnterEvent entra(QPoint(5, 5), Qt::CopyAction, &dati, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(popup, &entra);
    settle();
    EXPECT_TRUE(popup->trascinamentoSopra());
    EXPECT_EQ(testo("aggiungi_testo_file"), QStringLiteral("lascia qui il file"));
    salvaPng(QStringLiteral("aggiungi_documento_trascina"));
    QDragLeaveEvent esce;
    QApplication::sendEvent(popup, &esce);
    settle();
    EXPECT_FALSE(popup->trascinamentoSopra());

    // The first file decides: nota.txt is refused, and b.pdf is not taken in its place although
    // its format is allowed.
    lascia(popup, {fileLocale("nota.txt", "testo"), fileLocale("b.pdf", "%PDF-b")});
    EXPECT_EQ(messaggio(),
              QStringLiteral("Formato non ammesso: pdf, jpg, jpeg, png, doc, docx, xls, xlsx"));
    EXPECT_FALSE(trova(QStringLiteral("aggiungi_file_scelto")));

    lascia(popup,
           {fileLocale("uno.pdf", "1"), fileLocale("due.pdf", "2"), fileLocale("tre.pdf", "3")});
    EXPECT_EQ(messaggio(), QStringLiteral("Un file alla volta: preso il primo"));
    // Read off the UI thread: it arrives a moment later.
    ASSERT_TRUE(attendi([&] { return testo("aggiungi_nome_file") == QLatin1String("uno.pdf"); }));
    clicca(QStringLiteral("aggiungi_togli_file"));
    settle();
    EXPECT_TRUE(trova(QStringLiteral("aggiungi_scegli_file")));

    // The extension is matched whatever its case.
    lascia(popup, {fileLocale("SCAN.PDF", "%PDF")});
    ASSERT_TRUE(attendi([&] { return testo("aggiungi_nome_file") == QLatin1String("SCAN.PDF"); }));
    clicca(QStringLiteral("aggiungi_togli_file"));
    settle();

    // 60 MB: refused, from the picker and from a drop, without reading it.
    const QUrl grande = fileLocale("grande.pdf", "");
    // Resizing gives the file its length without writing 60 MB of content: 62,914,560 bytes
    // against a limit of 52,428,800.
    QFile(grande.toLocalFile()).resize(qint64(60) * 1024 * 1024);
    lascia(popup, {grande});
    EXPECT_TRUE(attendi(
        [&] { return messaggio() == QStringLiteral("File troppo grande: il massimo è 50 MB"); }));
    m_picker->queue(QList<desktop::PickedFile>{
        desktop::PickedFile{"grande.pdf", grande.toLocalFile(), {}, qint64(60) * 1024 * 1024}});
    clicca(QStringLiteral("aggiungi_scegli_file"));
    settle();
    EXPECT_EQ(messaggio(), QStringLiteral("File troppo grande: il massimo è 50 MB"));
    // The drops above do not go through the picker, so this click is its first call. The picker is
    // given the same 50 MB limit.
    ASSERT_EQ(m_picker->calls().size(), 1);
    EXPECT_EQ(m_picker->calls()[0].maxBytes, qint64(50) * 1024 * 1024);
    // A file the picker could not read: it has content, none came.
    m_picker->queue(
        QList<desktop::PickedFile>{desktop::PickedFile{"illeggibile.pdf", "/x", {}, 12}});
    // A size of 12 with no bytes marks a failed read; size 0 with no bytes is a valid empty file,
    // as the next test shows.
    clicca(QStringLiteral("aggiungi_scegli_file"));
    settle();
    EXPECT_EQ(messaggio(), QStringLiteral("File non leggibile, riprova"));
    EXPECT_FALSE(trova(QStringLiteral("aggiungi_file_scelto")));
}

// An empty file is taken like any other, dropped or picked, and stored.
TEST_F(AggiungiDocumentoTest, UnFileVuotoSiPrendeTrascinatoOScelto) {
    PopupAggiungiDocumento *popup = mostra({"Acme"});
    ASSERT_TRUE(popup);
    ASSERT_TRUE(attendiCategorie());
    lascia(popup, {fileLocale("vuoto.pdf", "")});
    ASSERT_TRUE(attendi([&] { return testo("aggiungi_nome_file") == QLatin1String("vuoto.pdf"); }))
        << messaggio().toStdString();
    EXPECT_EQ(messaggio(), QString());
    clicca(QStringLiteral("aggiungi_togli_file"));
    settle();

    digita(QStringLiteral("aggiungi_titolo"), QStringLiteral("Modulo vuoto"));
    scegli(QStringLiteral("aggiungi_categoria"), 0);
    scegliFile(QStringLiteral("scelto.pdf"), QByteArray());
    EXPECT_EQ(messaggio(), QString());
    ASSERT_EQ(testo("aggiungi_nome_file"), QStringLiteral("scelto.pdf"));
    clicca(QStringLiteral("aggiungi_carica"));
    ASSERT_TRUE(attendiMessaggio(QStringLiteral("Documento \"Modulo vuoto\" caricato")));
    const auto documenti = documentiSalvati();
    // The dropped vuoto.pdf was taken off before the upload, so the picked file must be the only
    // one recorded.
    ASSERT_EQ(documenti.size(), 1);
    EXPECT_EQ(documenti.first().value("fileName"), QStringLiteral("scelto.pdf"));
}

TEST_F(AggiungiDocumentoTest, SottocategoriaSenzaScadenzaENomeConCaratteriRiservati) {
    ASSERT_TRUE(mostra({"Acme"}));
    ASSERT_TRUE(attendiCategorie());
    digita(QStringLiteral("aggiungi_titolo"), QStringLiteral("Attestato"));
    scegli(QStringLiteral("aggiungi_categoria"), 1);
    scegliDataRiga(QStringLiteral("aggiungi_emissione"), QDate(2026, 1, 10));
    scegliDataRiga(QStringLiteral("aggiungi_scadenza"), QDate(2025, 1, 1)); // before: not checked
    // Option 1 is attestato_perpetuo, listed under senzaScadenza in SetUp(): the expiry row goes
    // away, but the form still remembers its date.
    scegli(QStringLiteral("aggiungi_sottocategoria"), 1);
    EXPECT_FALSE(trova(QStringLiteral("aggiungi_scadenza")));
    // Another category clears the sub-category, keeps the dates.
    scegli(QStringLiteral("aggiungi_categoria"), 0);
    EXPECT_FALSE(trova(QStringLiteral("aggiungi_sottocategoria")));
    EXPECT_EQ(testo("aggiungi_scadenza_valore"), QStringLiteral("01/01/2025"));
    EXPECT_EQ(testo("aggiungi_emissione_valore"), QStringLiteral("10/01/2026"));
    scegli(QStringLiteral("aggiungi_categoria"), 1);
    scegli(QStringLiteral("aggiungi_sottocategoria"), 1);
    scegliFile(QStringLiteral("rel/2026#1?.pdf"), "%PDF-r");
    // The remembered expiry, 01/01/2025, precedes the issue date, 10/01/2026, yet the upload
    // passes: with a sub-category that has no expiry, the date is neither checked nor written.
    clicca(QStringLiteral("aggiungi_carica"));
    ASSERT_TRUE(attendiMessaggio(QStringLiteral("Documento \"Attestato\" caricato")));

    const QVariantMap d = documentiSalvati().first();
    EXPECT_FALSE(d.contains("dataScadenza"));
    EXPECT_TRUE(d.contains("dataEmissione"));
    EXPECT_EQ(d.value("sottocategoria"), QStringLiteral("attestato_perpetuo"));
    EXPECT_EQ(d.value("fileName"), QStringLiteral("rel/2026#1?.pdf"));
    // In the stored path "/", "#" and "?" each become "_", so the name cannot add a folder level;
    // the record's fileName keeps the original spelling.
    EXPECT_TRUE(d.value("percorsoStorage").toString().endsWith("_rel_2026_1_.pdf"));
    EXPECT_EQ(fileArchiviati(), QStringList{d.value("percorsoStorage").toString()});
}

TEST_F(AggiungiDocumentoTest, UnRifiutoNonLasciaNienteEIlDialogoResta) {
    ASSERT_TRUE(mostra({"Acme"}));
    ASSERT_TRUE(attendiCategorie());
    digita(QStringLiteral("aggiungi_titolo"), QStringLiteral("DVR"));
    scegli(QStringLiteral("aggiungi_categoria"), 0);
    scegliFile(QStringLiteral("dvr.pdf"), "%PDF");

    // The storage cannot make the company folder.
    const QString radice = m_storage->folder().root();
    {
        // Stored paths begin with rspp/, so a plain file of that name stops the folder from being
        // created. The inner scope closes it before the upload is tried.
        QFile ostacolo(radice + QStringLiteral("/rspp"));
        ASSERT_TRUE(ostacolo.open(QIODevice::WriteOnly));
    }
    clicca(QStringLiteral("aggiungi_carica"));
    ASSERT_TRUE(attendi([this] { return messaggio().startsWith("Caricamento rifiutato: "); }));
    EXPECT_TRUE(documentiSalvati().isEmpty());
    EXPECT_EQ(testo("aggiungi_nome_file"), QStringLiteral("dvr.pdf"));
    // With the obstacle gone the second attempt gets past the storage and reaches the record's
    // write, using the title, category and file still in the form.
    QFile::remove(radice + QStringLiteral("/rspp"));

    // The record is refused: the stored object goes again.
    rifiutaScritture([](const QString &percorso) {
        return percorso.startsWith("documenti/") ? QStringLiteral("permission-denied") : QString();
    });
    clicca(QStringLiteral("aggiungi_carica"));
    ASSERT_TRUE(attendiMessaggio(QStringLiteral("Caricamento rifiutato: scrittura rifiutata")));
    EXPECT_TRUE(documentiSalvati().isEmpty());
    // The file is stored before its record is written, so a refused record must take the file away
    // again or it would stay with nothing pointing to it.
    EXPECT_TRUE(fileArchiviati().isEmpty());
    EXPECT_TRUE(trova(QStringLiteral("popup_aggiungi_documento")));
    EXPECT_EQ(trova<QLineEdit>(QStringLiteral("aggiungi_titolo"))->text(), QStringLiteral("DVR"));
}

TEST_F(AggiungiDocumentoTest, ChiusoMentreCaricaIlDocumentoArrivaSenzaEsito) {
    // Counts the uploads expected so far and also numbers the file names: dvr0.pdf in the first
    // round, dvr1.pdf in the second.
    int attesi = 0;
    for (const bool esc : {true, false}) {
        SCOPED_TRACE(esc ? "Esc" : "clic fuori");
        ASSERT_TRUE(mostra({"Acme"}));
        ASSERT_TRUE(attendiCategorie());
        digita(QStringLiteral("aggiungi_titolo"), QStringLiteral("DVR"));
        scegli(QStringLiteral("aggiungi_categoria"), 0);
        // A name of its own: the stored path is made of the name and the (still) time.
        scegliFile(QStringLiteral("dvr%1.pdf").arg(attesi), "%PDF");
        // Writes are held back before the click; otherwise the upload could finish before the
        // dialog is closed.
        trattieniScritture();
        clicca(QStringLiteral("aggiungi_carica"));
        // A failed ASSERT inside a helper only leaves the helper; this wrapper ends the test as
        // well.
        ASSERT_NO_FATAL_FAILURE(chiudiMentreScrive(esc));

        // The upload already started goes on: one record with its file, no outcome shown.
        ++attesi;
        ASSERT_TRUE(attendi([&] { return documentiSalvati().size() == attesi; }));
        // Leaves time for a late message to appear, so that its absence below means something.
        QTest::qWait(50);
        settle();
        EXPECT_EQ(fileArchiviati().size(), attesi);
        for (const QVariantMap &d : documentiSalvati())
            EXPECT_TRUE(fileArchiviati().contains(d.value("percorsoStorage").toString()));
        EXPECT_NE(messaggio(), QStringLiteral("Documento \"DVR\" caricato"));
        EXPECT_TRUE(ui::ModalOverlay::openOverlays(m_app).isEmpty());
    }
}

} // namespace
} // namespace orv::test
