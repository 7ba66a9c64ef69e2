/*
 * Checks the rules for a document's file and fields: which files are accepted, in what order a new
 * document is validated, what an edit writes, which stored file may be deleted, and how bytes are
 * saved, fetched and shared. The first group calls plain functions with tables of cases. The last
 * group needs desktop services, so a test installs a fake through its setter, runs the task to its
 * end and puts back a null service before finishing.
 */
#include "custom_code/actions/action_services.h"
#include "platform/desktop/clipboard.h"
#include "platform/desktop/file_dialogs.h"
#include "platform/desktop/http_fetcher.h"
#include "platform/desktop/share_service.h"
#include "rspp/archivista/logica_archivista.h"
#include "rspp/documenti/file_documento.h"
#include "rspp/documenti/regole_documento.h"
#include "tests/app/rspp/record_archivio.h"
#include "tests/support/run_task.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace orv {
namespace {

using test::documentoArchivio;

// The hour is noon unless a case gives one, which it does to show that the time of day has no say
// in a comparison of dates.
QDateTime giorno(int anno, int mese, int g, int ora = 12) {
    return QDateTime(QDate(anno, mese, g), QTime(ora, 0), QTimeZone("Europe/Rome"));
}

TEST(RegoleDocumentoTest, EstensioneAmmessa) {
    // The text after the last dot decides, in upper or lower case: "a.tar.pdf" passes on its last
    // part, "scan." has nothing after the dot, and ".pdf" passes although nothing stands before
    // it.
    const struct {
        const char *nome;
        bool ammessa;
    } casi[] = {
        {"report.PDF", true}, {"scan", false}, {"scan.", false},
        {"a.tar.pdf", true},  {".pdf", true},  {"nota.txt", false},
    };
    for (const auto &c : casi)
        EXPECT_EQ(estensioneAmmessa(QString::fromUtf8(c.nome)), c.ammessa) << c.nome;
}

TEST(RegoleDocumentoTest, ValidaNuovoDocumentoNelSuoOrdine) {
    // Emission is 5 March at noon. An expiry at 1:00 on the same day is the earlier instant and
    // still passes, while 4 March at 23:00 is refused: calendar days are compared, not instants.
    const DataFacoltativa emissione = giorno(2025, 3, 5);
    // Each of the first rows repairs what the row before it was refused for, so the messages prove
    // the order of the checks: company, category, title, file, then dates. The third row lacks its
    // file as well, yet the title is what gets reported.
    const struct {
        const char *caso;
        QString azienda, categoria;
        DataFacoltativa scadenza;
        bool conFile;
        QString titolo;
        std::optional<QString> atteso;
    } casi[] = {
        {"tutto vuoto", "", "", {}, false, "", "Seleziona l'azienda"},
        {"senza categoria", "Acme", "", {}, false, "", "Seleziona la categoria"},
        {"titolo di spazi", "Acme", "dvr", {}, false, "   ", "Dai un titolo al documento"},
        {"senza file", "Acme", "dvr", {}, false, "DVR", "Allega il file del documento"},
        {"scadenza il giorno prima", "Acme", "dvr", giorno(2025, 3, 4, 23), true, "DVR",
         "La scadenza precede l'emissione"},
        {"scadenza lo stesso giorno", "Acme", "dvr", giorno(2025, 3, 5, 1), true, "DVR",
         std::nullopt},
        {"senza scadenza", "Acme", "dvr", {}, true, "DVR", std::nullopt},
    };
    for (const auto &c : casi)
        EXPECT_EQ(validaNuovoDocumento(c.azienda, c.categoria, emissione, c.scadenza, c.conFile,
                                       c.titolo),
                  c.atteso)
            << c.caso;
}

TEST(RegoleDocumentoTest, NomeEdEstensioneETipoDiSalvataggio) {
    // A dot in first or last place starts no extension, so ".bashrc" and "nome." stay whole and
    // get the general binary type. This differs from estensioneAmmessa, which accepts ".pdf".
    const struct {
        const char *nome, *base, *estensione, *tipo;
    } casi[] = {
        {"Rel.PDF", "Rel", "pdf", "application/pdf"},
        {".bashrc", ".bashrc", "", "application/octet-stream"},
        {"nome.", "nome.", "", "application/octet-stream"},
        {"foto.jpeg", "foto", "jpeg", "image/jpeg"},
        {"a.docx", "a", "docx",
         "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
    };
    for (const auto &c : casi) {
        const NomeEstensione parti = nomeEdEstensione(QString::fromUtf8(c.nome));
        EXPECT_EQ(parti.nome, QString::fromUtf8(c.base)) << c.nome;
        EXPECT_EQ(parti.estensione, QString::fromUtf8(c.estensione)) << c.nome;
        EXPECT_EQ(tipoSalvataggio(QString::fromUtf8(c.nome)), QString::fromUtf8(c.tipo)) << c.nome;
    }

    auto saver = std::make_shared<desktop::FakeFileSaver>();
    setFileSaver(saver);
    test::run(salvaFileDocumento(QStringLiteral("Rel.PDF"), "%PDF"));
    // Put back before the ASSERT below, which leaves the test at once when it fails and would
    // otherwise leave the fake installed.
    setFileSaver(nullptr);
    ASSERT_EQ(saver->calls().size(), 1);
    // The suggested name is put together again from the base and the lower-case extension, hence
    // "Rel.pdf" from "Rel.PDF".
    EXPECT_EQ(saver->calls()[0].suggestedName, QStringLiteral("Rel.pdf"));
    EXPECT_EQ(saver->calls()[0].mimeType, QStringLiteral("application/pdf"));
    EXPECT_EQ(saver->calls()[0].bytes, "%PDF");
}

TEST(RegoleDocumentoTest, CampiModificaDocumento) {
    // With nothing chosen the map still holds its five keys: absent texts become empty strings and
    // absent dates become null values. An edit therefore states that a field is empty instead of
    // leaving it out. The title is trimmed.
    const db::Map nulle =
        campiModificaDocumento(QString(), {}, {}, false, std::nullopt, QStringLiteral("  DVR  "));
    EXPECT_EQ(nulle.keys(), (QStringList{"categoria", "dataEmissione", "dataScadenza",
                                         "sottocategoria", "titolo"}));
    EXPECT_EQ(nulle.value("categoria"), db::Value(""));
    EXPECT_EQ(nulle.value("sottocategoria"), db::Value(""));
    EXPECT_EQ(nulle.value("titolo"), db::Value("DVR"));
    EXPECT_TRUE(nulle.value("dataEmissione").isNull());
    EXPECT_TRUE(nulle.value("dataScadenza").isNull());

    const QDateTime emissione = giorno(2025, 1, 1);
    const QDateTime scadenza = giorno(2026, 1, 1);
    const db::Map date = campiModificaDocumento("formazione", emissione, scadenza, false,
                                                QStringLiteral("corso"), "Corso");
    EXPECT_EQ(date.value("dataEmissione"), db::Value(emissione));
    EXPECT_EQ(date.value("dataScadenza"), db::Value(scadenza));
    EXPECT_EQ(date.value("sottocategoria"), db::Value("corso"));

    // The fourth argument wins over a given expiry: the same call as above, now with true, writes
    // a null dataScadenza and leaves the emission date alone.
    const db::Map maiScade = campiModificaDocumento("formazione", emissione, scadenza, true,
                                                    QStringLiteral("corso"), "Corso");
    EXPECT_EQ(maiScade.value("dataEmissione"), db::Value(emissione));
    EXPECT_TRUE(maiScade.value("dataScadenza").isNull());
}

TEST(RegoleDocumentoTest, SoloIFileDelleCartelleDellArchivioSiEliminano) {
    const QUrl proprio(QStringLiteral("file:///dati/storage/rspp/Acme/1_a.pdf"));
    // Takes the place of the storage lookup: one address is known and turns into its path, every
    // other one gives nothing.
    const PercorsoDiIndirizzo percorsoDi = [&](const QUrl &url) -> std::optional<QString> {
        if (url == proprio)
            return QStringLiteral("rspp/Acme/1_a.pdf");
        return std::nullopt;
    };
    const QStringList aziende{QStringLiteral("Acme"), QStringLiteral("Beta / Srl")};
    // A stored path is accepted when it reads rspp, a folder of a listed company, then the file
    // name, with no further level. The folder of "Beta / Srl" is "Beta _ Srl", because a slash in
    // the name would split the path. Without a stored path the address goes through percorsoDi, so
    // an https or gs address that merely contains a fitting path gives nothing.
    const struct {
        const char *caso;
        QVariantMap campi;
        std::optional<QString> atteso;
    } casi[] = {
        {"cartella propria", {{"percorsoStorage", "rspp/Acme/17_a.pdf"}}, "rspp/Acme/17_a.pdf"},
        {"segmento reso sicuro",
         {{"percorsoStorage", "rspp/Beta _ Srl/1_b.pdf"}},
         "rspp/Beta _ Srl/1_b.pdf"},
        {"azienda fuori dall'archivio", {{"percorsoStorage", "rspp/Gamma/17_a.pdf"}}, {}},
        {"altra radice", {{"percorsoStorage", "assenze/Acme/17_a.pdf"}}, {}},
        {"sottocartella", {{"percorsoStorage", "rspp/Acme/x/17_a.pdf"}}, {}},
        {"indirizzo file: proprio", {{"fileUrl", proprio.toString()}}, "rspp/Acme/1_a.pdf"},
        {"https estraneo", {{"fileUrl", "https://example.com/rspp/Acme/1_a.pdf"}}, {}},
        {"gs://", {{"fileUrl", "gs://bucket/rspp/Acme/1_a.pdf"}}, {}},
        {"nessuno dei due", {}, {}},
    };
    for (const auto &c : casi)
        EXPECT_EQ(percorsoDaEliminare(documentoArchivio("d1", c.campi), aziende, percorsoDi),
                  c.atteso)
            << c.caso;
}

TEST(RegoleDocumentoTest, HashFileDiByteNoti) {
    // The digest is lower-case hexadecimal text, and an empty file has one too.
    EXPECT_EQ(hashFile("abc"),
              QStringLiteral("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
    EXPECT_EQ(hashFile({}),
              QStringLiteral("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"));
}

TEST(RegoleDocumentoTest, ByteDaUrlECondivisione) {
    auto fetcher = std::make_shared<desktop::FakeHttpFetcher>();
    fetcher->set(QUrl("https://s.it/ok"), QByteArray("%PDF"));
    setHttpFetcher(fetcher);
    // The address is taken by value because the coroutine may still need it after a suspension,
    // when a caller's temporary would be gone. An ErroreDocumento becomes its own text, so both
    // outcomes can be compared as strings.
    const auto leggi = [](QString url) -> QCoro::Task<QString> {
        try {
            const QByteArray byte = co_await leggiByteDaUrl(url);
            co_return QString::fromLatin1(byte);
        } catch (const ErroreDocumento &e) {
            co_return e.testo();
        }
    };
    EXPECT_EQ(test::run(leggi("https://s.it/ok")), QStringLiteral("%PDF"));
    // No answer was set for this address, and the fake fetcher then reports 404.
    EXPECT_EQ(test::run(leggi("https://s.it/vietato")),
              QStringLiteral("Lettura del file fallita (HTTP 404)"));
    setHttpFetcher(nullptr);

    auto share = std::make_shared<desktop::FakeShareService>();
    auto appunti = std::make_shared<desktop::FakeClipboard>();
    setShareService(share);
    setClipboard(appunti);
    const auto condividi = [] {
        return test::run(condividiDocumento("%PDF", "a.pdf", "DVR", "https://s.it/ok"));
    };
    // No outcome has been chosen for the fake yet; sharing does not go through and the link is
    // copied instead.
    EXPECT_EQ(condividi(), EsitoCondivisione::linkCopiato);
    EXPECT_EQ(appunti->text(), QStringLiteral("https://s.it/ok"));
    share->setOutcome(desktop::ShareOutcome::Dismissed);
    EXPECT_EQ(condividi(), EsitoCondivisione::annullato);
    share->setOutcome(desktop::ShareOutcome::Shared);
    EXPECT_EQ(condividi(), EsitoCondivisione::condiviso);
    // Three requests reached the share service but there was one copy: neither a dismissed nor a
    // completed share may touch the clipboard.
    EXPECT_EQ(appunti->copied().size(), 1);
    EXPECT_EQ(share->requests().size(), 3);
    setShareService(nullptr);
    setClipboard(nullptr);
}

} // namespace
} // namespace orv
