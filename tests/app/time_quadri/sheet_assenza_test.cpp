/*
 * Drives the sheet of a justified absence as an HR member: listing, opening, attaching and
 * removing documents, and changing kind and dates. The fixture stores one document for Anna, signs
 * in and opens the page; each test then registers the server's answers before the click that needs
 * them. Results are read from three sides: what the sheet shows, which calls reached the fake
 * server and which files lie in storage. Server answers and file choices are faked, while uploads
 * go to a real folder.
 */
#include "tests/app/time_quadri/assenze_test.h"

#include "platform/storage/embedded_file_storage.h"
#include "platform/ui/overlay.h"
#include "tessel_flow/widgets/ff_button_widget.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDirIterator>
#include <QPointer>

namespace orv::test {
namespace {

class SheetAssenzaTest : public AssenzeTest {
protected:
    // The order matters: the base prepares the data, the accounts and the document follow, and
    // only then does the program start and sign in. Anna's user id has to exist before the
    // document that refers to it is written.
    void SetUp() override {
        AssenzeTest::SetUp();
        m_uidAnna = account(QStringLiteral("anna@acme.it"), {{"azienda", "Acme"}, {"numeroID", 1}});
        scrivi(QStringLiteral("documenti/d1"), {{"assenzaId", "a-anna"},
                                                {"azienda", "Acme"},
                                                {"userId", m_uidAnna},
                                                {"fileName", "certificato.pdf"},
                                                {"sottocategoria", "malattia"}});
        account(QStringLiteral("hr@acme.it"),
                {{"azienda", "Acme"}, {"livelloGestione", "QuadroHR"}});
        avvia();
        accedi(QStringLiteral("hr@acme.it"));
        apri();
    }
    QStringList documenti() const {
        QStringList out;
        // Walks documento_0, documento_1 and so on until a name is missing, so it relies on
        // numbering without gaps. The title label falls back to the file name: d1 has no "titolo"
        // and reads "certificato.pdf".
        for (int i = 0; auto *l = trova(QStringLiteral("documento_%1").arg(i)); ++i)
            out << l->findChild<QLabel *>(QStringLiteral("titolo_documento"))->text();
        return out;
    }
    // The files in storage, as paths under its folder.
    QStringList fileInArchivio() const {
        const QString radice = storage::EmbeddedFileStorage::folderIn(m_dir.path());
        QStringList out;
        QDirIterator it(radice, QDir::Files, QDirIterator::Subdirectories);
        // Cutting the folder's length plus one also drops the separator, so paths start as
        // "assenze/...".
        while (it.hasNext())
            out << it.next().mid(radice.size() + 1);
        return out;
    }

    // Anna's user id, which is also the folder under the company where her uploads are stored.
    QString m_uidAnna;
};

TEST_F(SheetAssenzaTest, AttachingUploadsLinksAndReloads) {
    // The handler writes the second document itself, so "Referto" can reach the list only from the
    // database and not from the file just picked.
    rispondi(QStringLiteral("allegaDocumentoAssenza"), [this](const QJsonObject &args) {
        scrivi(QStringLiteral("documenti/d2"), {{"assenzaId", args.value("assenzaId").toString()},
                                                {"azienda", "Acme"},
                                                {"titolo", "Referto"},
                                                {"fileName", args.value("fileName").toString()},
                                                {"sottocategoria", "altro"}});
        return successo(QJsonObject{{"success", true}});
    });
    apriAssenza(0);
    EXPECT_EQ(documenti(), QStringList{"certificato.pdf"});
    // The slash would otherwise make a further folder in the storage path. It becomes an
    // underscore both in the name sent to the server and in the stored file.
    scegliFile(QStringLiteral("ref/erto.pdf"));
    EXPECT_EQ(esito(), QStringLiteral("Documento allegato"));
    EXPECT_EQ(documenti(), (QStringList{"certificato.pdf", "Referto"}));
    salvaPng(QStringLiteral("assenze_foglio_documenti"));

    const auto c = chiamate(QStringLiteral("allegaDocumentoAssenza"));
    ASSERT_EQ(c.size(), 1);
    EXPECT_EQ(c.first().args.value("assenzaId").toString(), QStringLiteral("a-anna"));
    EXPECT_EQ(c.first().args.value("fileName").toString(), QStringLiteral("ref_erto.pdf"));
    const QStringList file = fileInArchivio();
    ASSERT_EQ(file.size(), 1);
    EXPECT_TRUE(file.first().startsWith(QStringLiteral("assenze/Acme/") + m_uidAnna + "/"));
    // Only the end of the name is fixed: the sheet puts a part of its own before "_ref_erto.pdf",
    // which the test leaves open.
    EXPECT_TRUE(file.first().endsWith(QStringLiteral("_ref_erto.pdf")));
    EXPECT_TRUE(c.first().args.value("fileUrl").toString().startsWith(QStringLiteral("file:")));
}

TEST_F(SheetAssenzaTest, OnlyTheStoragesOwnAddressesAreOpened) {
    // Uploading straight to the storage gives an address that it really issued, the one case that
    // must open.
    const auto proprio =
        esegui(m_storage->upload(QStringLiteral("assenze/Acme/x/referto.pdf"),
                                 QByteArray("%PDF-1.4"), QStringLiteral("application/pdf")));
    ASSERT_TRUE(proprio.ok());
    // The file outside the archive has the same scheme as the storage's own addresses, so looking
    // at the scheme alone would not tell the two apart.
    struct Caso {
        QString titolo;
        QString indirizzo;
        bool aperto;
    } casi[] = {
        {QStringLiteral("un sito"), QStringLiteral("https://esempio.it/referto.pdf"), false},
        {QStringLiteral("http"), QStringLiteral("http://esempio.it/referto.pdf"), false},
        {QStringLiteral("file fuori"), QStringLiteral("file:///etc/hostname"), false},
        {QStringLiteral("archivio"), proprio.value().toString(), true},
    };
    // Numbering starts at 2 because d1 already comes from the fixture.
    int n = 2;
    for (const Caso &c : casi)
        scrivi(QStringLiteral("documenti/d%1").arg(n++), {{"assenzaId", "a-anna"},
                                                          {"azienda", "Acme"},
                                                          {"userId", m_uidAnna},
                                                          {"titolo", c.titolo},
                                                          {"fileUrl", c.indirizzo},
                                                          {"sottocategoria", "altro"}});
    apriAssenza(0);
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.titolo.toStdString());
        // The place in the list is looked up by title, so the test does not depend on how the
        // sheet sorts its documents.
        const int indice = int(documenti().indexOf(c.titolo));
        ASSERT_GE(indice, 0);
        // The list of opened links grows over the whole test, so each case compares with the count
        // just before its click.
        const qsizetype prima = m_link->requested().size();
        clicca(QStringLiteral("documento_%1").arg(indice));
        settle();
        EXPECT_EQ(m_link->requested().size(), prima + (c.aperto ? 1 : 0));
        if (c.aperto)
            EXPECT_EQ(m_link->requested().last(), proprio.value());
        else
            EXPECT_EQ(messaggio(), QStringLiteral("Documento non disponibile"));
    }
}

// The call carries the file's address, so the upload comes first and the file has to be deleted
// again when the server does not accept it. A refusal shows the plain "Errore" and not the
// "motivo" sent with it, while a failed call shows its own message.
TEST_F(SheetAssenzaTest, RefusedOrFailedAttachLeavesNoFile) {
    struct Caso {
        const char *nome;
        Risposta risposta;
        QString esito;
    } casi[] = {
        {"refused by the server",
         successo(QJsonObject{{"success", false}, {"motivo", "Formato non accettato"}}),
         QStringLiteral("Errore")},
        {"call failed", fallimento(QStringLiteral("internal"), QStringLiteral("guasto")),
         QStringLiteral("guasto")},
    };
    apriAssenza(0);
    for (const Caso &c : casi) {
        const Risposta r = c.risposta;
        // The answer is captured by value because the handler is kept after this line and runs
        // later, when the file is picked.
        rispondi(QStringLiteral("allegaDocumentoAssenza"), [r](const QJsonObject &) { return r; });
        scegliFile(QStringLiteral("referto.pdf"));
        EXPECT_EQ(esito(), c.esito) << c.nome;
        EXPECT_TRUE(fileInArchivio().isEmpty()) << c.nome;
        EXPECT_EQ(documenti(), QStringList{"certificato.pdf"}) << c.nome;
    }
}

TEST_F(SheetAssenzaTest, RemovingAfterConfirmation) {
    // The handler leaves d1 in the database, so this test looks at the question, the message and
    // the call, not at the list.
    rispondi(QStringLiteral("rimuoviDocumentoAssenza"), [](const QJsonObject &) {
        return successo(QJsonObject{{"success", true}});
    });
    apriAssenza(0);
    clicca(QStringLiteral("elimina_documento_0"));
    auto *domanda = trova<QLabel>(QStringLiteral("dialog_title"));
    ASSERT_TRUE(domanda);
    EXPECT_EQ(domanda->text(), QStringLiteral("Eliminare il documento?"));
    clicca(QStringLiteral("dialog_confirm"));
    ASSERT_TRUE(QTest::qWaitFor(
        [this] {
            settle();
            return esito() == QLatin1String("Documento eliminato");
        },
        5000));
    const auto c = chiamate(QStringLiteral("rimuoviDocumentoAssenza"));
    ASSERT_EQ(c.size(), 1);
    // The button is numbered by position, but the call must carry the document's database id.
    EXPECT_EQ(c.first().args.value("documentoId").toString(), QStringLiteral("d1"));
}

TEST_F(SheetAssenzaTest, HrChangesKindAndDates) {
    rispondi(QStringLiteral("modificaAssenzaHR"), [](const QJsonObject &) {
        return successo(QJsonObject{{"success", true}});
    });
    apriAssenza(0);
    clicca(QStringLiteral("tipo_assenza"));
    clicca(QStringLiteral("dropdown_option_1"));
    // Picking a kind builds the sheet again, so the date button is looked up only once that has
    // settled.
    settle();
    clicca(QStringLiteral("data_dal"));
    scegliData(QDate(2025, 12, 29));
    settle();
    EXPECT_EQ(trova<QAbstractButton>(QStringLiteral("data_dal"))->text(),
              QStringLiteral("Dal 29/12/2025"));
    clicca(QStringLiteral("salva_assenza"));
    ASSERT_TRUE(QTest::qWaitFor(
        [this] {
            settle();
            return messaggio() == QLatin1String("Assenza aggiornata");
        },
        5000));
    // A successful save closes the sheet, and its message appears on the page instead.
    EXPECT_FALSE(trova(QStringLiteral("sheet_assenza")));
    const auto c = chiamate(QStringLiteral("modificaAssenzaHR"));
    ASSERT_EQ(c.size(), 1);
    EXPECT_EQ(c.first().args.value("richiestaDocumentId").toString(), QStringLiteral("a-anna"));
    EXPECT_EQ(c.first().args.value("tipoAssenza").toString(), QStringLiteral("Lutto Familiare"));
    // Just the day is compared; the time and offset sent after "2025-12-29" are left open.
    EXPECT_TRUE(c.first().args.value("dataInizio").toString().startsWith("2025-12-29"));
}

// The kind picked with Enter builds the sheet again: the focus stays on the
// kind, Tab goes on inside the sheet and Escape closes it.
TEST_F(SheetAssenzaTest, TheKindPickedByEnterKeepsTheFocusInTheSheet) {
    apriAssenza(0);
    QWidget *tipo = trova(QStringLiteral("tipo_assenza"));
    ASSERT_TRUE(tipo);
    // The guarded pointer turns null when the sheet is destroyed, which is what the last wait
    // looks for.
    QPointer<ui::ModalOverlay> foglio = ui::ModalOverlay::enclosing(tipo);
    ASSERT_TRUE(foglio);
    // Qt reports a focus widget only for the active window, so without this the key presses below
    // would have no target.
    foglio->window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(foglio->window()));
    tipo->setFocus(Qt::TabFocusReason);
    QTest::keyClick(tipo, Qt::Key_Return);
    // The keys go to whatever holds the focus, because the opened list of kinds takes it from the
    // button.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    const auto nelFoglio = [&] {
        QWidget *f = QApplication::focusWidget();
        return f && f->isVisible() && foglio && foglio->isAncestorOf(f);
    };
    // The button is recognised by name and not by the earlier pointer, which may belong to the
    // sheet as it was before the rebuild.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return nelFoglio() &&
                   QApplication::focusWidget()->objectName() == QLatin1String("tipo_assenza");
        },
        5000));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_TRUE(nelFoglio());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !foglio; }, 5000));
}

// While the save runs "Salva" shows its progress indicator (not an empty
// button) and more presses send nothing.
TEST_F(SheetAssenzaTest, SaveIsBusyAndSentOnce) {
    // The delay runs on the test's clock, so the save stays pending until the clock is advanced by
    // the same five seconds.
    rispondi(QStringLiteral("modificaAssenzaHR"), [](const QJsonObject &) {
        return successo(QJsonObject{{"success", true}}, std::chrono::seconds(5));
    });
    apriAssenza(0);
    auto *salva = trova<FFButtonWidget>(QStringLiteral("salva_assenza"));
    ASSERT_TRUE(salva);
    QTest::mouseClick(salva, Qt::LeftButton);
    // The first press may have rebuilt the sheet, so the button is looked up again before the
    // second press instead of reusing a pointer that could be gone.
    if (salva = trova<FFButtonWidget>(QStringLiteral("salva_assenza")); salva)
        QTest::mouseClick(salva, Qt::LeftButton);
    settle();
    salva = trova<FFButtonWidget>(QStringLiteral("salva_assenza"));
    ASSERT_TRUE(salva);
    EXPECT_TRUE(salva->isBusy());
    EXPECT_EQ(salva->text(), QStringLiteral("Salva"));
    salvaPng(QStringLiteral("sheet_assenza_salvataggio"));
    clicca(QStringLiteral("salva_assenza"));
    settle();
    EXPECT_EQ(chiamate(QStringLiteral("modificaAssenzaHR")).size(), 1);
    m_clock.advance(std::chrono::seconds(5));
    ASSERT_TRUE(QTest::qWaitFor(
        [this] {
            settle();
            return messaggio() == QLatin1String("Assenza aggiornata");
        },
        5000));
    // Counted again after the answer: a press that had been queued during the save would show up
    // here as a second call.
    EXPECT_EQ(chiamate(QStringLiteral("modificaAssenzaHR")).size(), 1);
}

TEST_F(SheetAssenzaTest, EmployeeWithoutAccountCannotBeAttachedTo) {
    // The fixture makes accounts just for Anna and the HR member, so the employee of this row has
    // none.
    apriAssenza(3);
    EXPECT_TRUE(trova(QStringLiteral("nessun_documento")));
    clicca(QStringLiteral("aggiungi_documento"));
    settle();
    EXPECT_EQ(esito(), QStringLiteral("Dipendente non trovato in anagrafica"));
    // The account is checked before the file dialog opens, so the user is not asked for a file
    // that could not be attached.
    EXPECT_TRUE(m_picker->calls().isEmpty());
}

} // namespace
} // namespace orv::test
