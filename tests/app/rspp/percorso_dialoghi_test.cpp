/*
 * Takes one company document through upload, download and deletion, and compares the page with the
 * stored record and file at each stage. The scripted apriDocumento reply ties the stages together:
 * it turns the saved record into a download address, so the download works only if the upload
 * stored the right path. The new document's id is read back after the upload and gives the name of
 * the row used from then on.
 */
#include "tests/app/rspp/dialoghi_archivio_test.h"

#include "tessel_flow/widgets/tessel_flow_drop_down.h"

namespace orv::test {
namespace {

class PercorsoDialoghiTest : public DialoghiArchivioTest {};

// The real start-up: a safety officer following one company adds a company
// document from the documents menu, downloads it from its detail and deletes it.
TEST_F(PercorsoDialoghiTest, UnDocumentoAziendaleCaricatoScaricatoEdEliminato) {
    rspp({{"aziendeGestiteRspp", QStringList{"Acme"}}, {"privacy", true}});
    categoria(QStringLiteral("valutazione_rischi"), QStringLiteral("Valutazione rischi"), true);
    // Does the server's part: finds the record by id, takes its percorsoStorage and answers with
    // the address of that stored file.
    rispondi("apriDocumento", [this](const QJsonObject &args) {
        const QString id = args.value("documentoId").toString();
        const QString percorso = leggi("documenti/" + id).value("percorsoStorage").toString();
        return successo(QJsonObject{{"url", esegui(m_storage->downloadUrl(percorso))->toString()}});
    });

    avviaProgramma(1280);
    // The start-up installed the fixture's scripted fetcher: the stored file is
    // read by the real one.
    setHttpFetcher(std::make_shared<desktop::NetworkHttpFetcher>(m_storage->ownUrlCheck()));
    accediDalLogin(kRspp);
    ASSERT_TRUE(attendi([this] { return trova(QStringLiteral("nav_rspp")); }));
    clicca(QStringLiteral("nav_rspp"));
    ASSERT_TRUE(attendiPagina(QStringLiteral("orv::RsppHome2Widget")));
    ASSERT_TRUE(attendiDati());
    tocca(QStringLiteral("scheda_documenti"));
    ASSERT_TRUE(attendi([this] { return trova(QStringLiteral("piu_documenti")); }));
    clicca(QStringLiteral("piu_documenti"));
    ASSERT_TRUE(attendi([this] { return trova(QStringLiteral("menu_doc_aggiungi")); }));
    clicca(QStringLiteral("menu_doc_aggiungi"));
    // The pointer is null until the dialog is up. One option means the seeded category has
    // arrived, and without it there would be no dropdown_option_0 to pick.
    ASSERT_TRUE(attendi([this] {
        auto *d = trova<DropDownBox>(QStringLiteral("aggiungi_categoria"));
        return d && d->optionCount() == 1;
    }));
    digita(QStringLiteral("aggiungi_titolo"), QStringLiteral("DVR Acme"));
    clicca(QStringLiteral("aggiungi_categoria"));
    clicca(QStringLiteral("dropdown_option_0"));
    settle();
    // The file is queued before the button that asks for it is clicked. The 9 is the length of the
    // content: "%PDF-" is 5 bytes and "acme" 4.
    m_picker->queue(
        QList<desktop::PickedFile>{desktop::PickedFile{"dvr.pdf", "/tmp/dvr.pdf", "%PDF-acme", 9}});
    clicca(QStringLiteral("aggiungi_scegli_file"));
    settle();
    clicca(QStringLiteral("aggiungi_carica"));
    ASSERT_TRUE(attendiMessaggio(QStringLiteral("Documento \"DVR Acme\" caricato")));
    // The menu closes with its dialog.
    ASSERT_TRUE(attendi([this] { return !trova(QStringLiteral("menu_doc_popup")); }));

    // firstKey() needs a map that isn't empty, which is why the upload message is awaited first.
    // This test seeds no other document, so the first key is the new one.
    const QString id = documentiSalvati().firstKey();
    const QString riga = QStringLiteral("doc_") + id;
    ASSERT_TRUE(attendi([&] { return trova(riga); }));
    salvaPng(QStringLiteral("percorso_dialoghi_riga"));
    clicca(riga + QStringLiteral("_occhio"));
    ASSERT_TRUE(attendi([this] { return trova(QStringLiteral("dettaglio_scarica")); }));
    clicca(QStringLiteral("dettaglio_scarica"));
    ASSERT_TRUE(attendiMessaggio(QStringLiteral("File scaricato: dvr.pdf")));
    // A hard assertion, because the next checks index the first call.
    ASSERT_EQ(m_saver->calls().size(), 1);
    // These are the bytes queued in the picker, back after a full trip through storage.
    EXPECT_EQ(m_saver->calls()[0].bytes, "%PDF-acme");
    EXPECT_EQ(m_saver->calls()[0].suggestedName, QStringLiteral("dvr.pdf"));

    clicca(QStringLiteral("dettaglio_elimina"));
    // Deletion goes through a confirmation dialog, so the button has to be there before it can be
    // clicked.
    ASSERT_TRUE(attendi([this] { return trova(QStringLiteral("dialog_confirm")); }));
    clicca(QStringLiteral("dialog_confirm"));
    ASSERT_TRUE(attendiMessaggio(QStringLiteral("Documento eliminato")));
    ASSERT_TRUE(attendi([&] { return !trova(riga); }));
    // Removing the record alone would clear the row and still leave the file in storage, so
    // storage is checked as well.
    EXPECT_TRUE(fileArchiviati().isEmpty());
}

} // namespace
} // namespace orv::test
