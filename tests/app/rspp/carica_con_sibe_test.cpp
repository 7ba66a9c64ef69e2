/*
 * Drives the Sibe upload popup with dropped files, picked files and clicks, then checks what it
 * shows, what reaches classificaDocumenti and what stays in the archive. A typical case prepares
 * an account and its data, opens a page, hands files over, waits for the popup's header to reach
 * its final text and then compares rows, calls and stored files. The fixture's m_ritardo and
 * m_falliscono shape the answers and have to be set before the files go in, while
 * m_clock->advance() brings delayed answers and timeouts due. Checks and answers arrive
 * asynchronously, so a case waits for a header or a row state before it asserts on results.
 */
#include "tests/app/rspp/carica_con_sibe_test.h"

#include "rspp/archivista/carica_con_sibe.h"
#include "rspp/archivista/popup_carica_con_sibe.h"
#include "rspp/azioni_cartelle.h"
#include "rspp/pill_carica_con_sibe.h"
#include "rspp/popup_mattoni/popup_bricks.h"
#include "rspp/profilo/profilo_azienda_page.h"
#include "tests/support/run_task.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QLabel>
#include <QTimer>

namespace orv::test {
namespace {

using archivista::StatoCaricamento;
using namespace std::chrono_literals;

// righe() gives each row as "name | state | message", with the state as the enum's number in text.
// These constants are built from the enum, so the expected rows still hold if its values are
// renumbered.
const QString kPronto = QString::number(int(StatoCaricamento::pronto));
const QString kErrore = QString::number(int(StatoCaricamento::errore));
const QString kScartato = QString::number(int(StatoCaricamento::scartato));

// With an empty list of managed companies the pill is still shown, but clicking it gives a message
// and no popup.
TEST_F(CaricaConSibeTest, SenzaAziendeSoloIlMessaggio) {
    m_uid = rspp({{"aziendeGestiteRspp", QStringList{}}});
    ASSERT_TRUE(apri());
    ASSERT_TRUE(trova(QStringLiteral("pill_carica_con_sibe")));
    clicca(QStringLiteral("pill_carica_con_sibe"));
    settle();
    EXPECT_EQ(messaggio(), QStringLiteral("Nessuna azienda nell'ambito selezionato"));
    EXPECT_FALSE(popup());
}

TEST_F(CaricaConSibeTest, TreFileTrascinatiSullaPillolaVannoASibe) {
    m_uid = rspp();
    ASSERT_TRUE(apri());
    // The drop lands on the pill itself, with no click before it, so the pill has to open the
    // popup and pass it the files.
    lascia(trova(QStringLiteral("pill_carica_con_sibe")),
           {fileLocale("dvr.pdf", pdf("dvr")), fileLocale("visura.pdf", pdf("visura")),
            fileLocale("foto.jpg", jpg("foto"))});
    // The guards measure off the UI thread while the popup says what it received.
    ASSERT_TRUE(popup());
    // Read with no wait after the drop: this text lasts until the checks report back, and a wait
    // here could miss it.
    EXPECT_EQ(testo(QStringLiteral("testo_in_arrivo")),
              QStringLiteral("Ricevuti 3 file, li controllo…"));
    EXPECT_FALSE(trova(QStringLiteral("scegli_file"))->isEnabled());
    salvaPng(QStringLiteral("carica_sibe_in_arrivo"));

    ASSERT_TRUE(attendiTestata(QStringLiteral("Sibe ha finito: 3 su 3 pronti")));
    // The expected names are in alphabetical order, not in the order of the drop (dvr, visura,
    // foto), so this checks which files were sent and not their sequence.
    EXPECT_EQ(nomiChiamati(), (QStringList{"dvr.pdf", "foto.jpg", "visura.pdf"}));
    for (const Chiamata &c : chiamate(QStringLiteral("classificaDocumenti"))) {
        // With no company chosen on the page both managed companies are sent as candidates, and
        // the first one, Acme, also gives the storage folder checked below.
        EXPECT_EQ(c.args.value("aziende").toArray(), (QJsonArray{"Acme", "Beta"}));
        EXPECT_EQ(c.timeout, 540s);
        EXPECT_TRUE(
            c.args.value("percorsoStorage").toString().startsWith(QStringLiteral("rspp/Acme/")));
    }
    EXPECT_EQ(fileArchiviati().size(), 3);
    // The note belongs to the reading phase: the case with a delayed answer finds it while Sibe is
    // still reading, and here it has to be gone.
    EXPECT_FALSE(trova(QStringLiteral("nota_carica")));

    // Files dropped on the progress view change nothing.
    lascia(popup(), {fileLocale("altro.pdf", pdf("altro"))});
    settle();
    EXPECT_EQ(righe().size(), 3);
    EXPECT_EQ(chiamate(QStringLiteral("classificaDocumenti")).size(), 3);
    EXPECT_EQ(testo(QStringLiteral("testata_carica")),
              QStringLiteral("Sibe ha finito: 3 su 3 pronti"));
}

// Every file is refused by the checks, so the popup ends with three discarded rows and neither a
// call nor a stored file.
TEST_F(CaricaConSibeTest, TreFileRifiutatiNonCaricanoNulla) {
    m_uid = rspp();
    ASSERT_TRUE(apri());
    clicca(QStringLiteral("pill_carica_con_sibe"));
    ASSERT_TRUE(attendi([&] { return popup(); }));
    EXPECT_EQ(testo(QStringLiteral("testo_trascina")), QStringLiteral("trascina qui i documenti"));
    EXPECT_EQ(fondo(QStringLiteral("area_trascina")), QColor::fromRgba(0xFFF3F0E8));
    salvaPng(QStringLiteral("carica_sibe_scelta"));
    auto *bersaglio = popup()->findChild<desktop::FileDropTarget *>();
    // The hover signal is emitted by hand, since no real drag takes place; text, background and
    // border must all follow it, and the text must return when the hover ends.
    Q_EMIT bersaglio->hoverChanged(true);
    settle();
    EXPECT_EQ(testo(QStringLiteral("testo_trascina")), QStringLiteral("lascia qui i file"));
    EXPECT_EQ(fondo(QStringLiteral("area_trascina")), QColor::fromRgba(0xFFD5EED5));
    EXPECT_EQ(trova<RiquadroPopup>(QStringLiteral("area_trascina"))->bordo(),
              QColor::fromRgba(0xFF2E7D32));
    Q_EMIT bersaglio->hoverChanged(false);
    settle();
    EXPECT_EQ(testo(QStringLiteral("testo_trascina")), QStringLiteral("trascina qui i documenti"));

    // The name decides here: the upper-case HEIC is still recognised, and "scan" is refused for
    // its missing extension although its content comes from pdf().
    lascia(popup(), {fileLocale("foto.HEIC", jpg("heic")), fileLocale("scan", pdf("scan")),
                     fileLocale("note.txt", QByteArray("solo testo"))});
    ASSERT_TRUE(attendiTestata(QStringLiteral("Nessun documento caricato: 3 scartati")));
    EXPECT_EQ(
        righe(),
        (QStringList{"foto.HEIC | " + kScartato +
                         " | formato HEIC: esporta la foto in JPG (o PDF) e ricaricala",
                     "scan | " + kScartato + " | formato non ammesso: solo PDF, JPG e PNG",
                     "note.txt | " + kScartato + " | formato non ammesso: solo PDF, JPG e PNG"}));
    // This grey marks RIVEDI as inert, because no row is ready; the green checked in a later case
    // marks it as usable.
    EXPECT_EQ(fondo(QStringLiteral("rivedi_carica")), QColor::fromRgba(0xFFDDDDDD));
    clicca(QStringLiteral("rivedi_carica"));
    settle();
    EXPECT_TRUE(popup()) << "an inert RIVEDI keeps the popup open";
    // Refusal comes before any upload, so there is nothing to remove from the archive afterwards.
    EXPECT_TRUE(chiamate(QStringLiteral("classificaDocumenti")).isEmpty());
    EXPECT_TRUE(fileArchiviati().isEmpty());
    clicca(QStringLiteral("chiudi_carica"));
    settle();
    EXPECT_FALSE(popup());
    EXPECT_EQ(paginaMostrata(), QStringLiteral("orv::RsppHome2Widget"));
}

TEST_F(CaricaConSibeTest, UnoFallitoEUnoProntoPortanoAllaRevisione) {
    m_uid = rspp();
    // Files named in m_falliscono are answered with an error at once, while m_ritardo holds back
    // the good answer. The two together produce a popup with one row failed and one still being
    // read.
    m_falliscono = {QStringLiteral("rotto.pdf")};
    m_ritardo = 30s;
    ASSERT_TRUE(apri());
    clicca(QStringLiteral("pill_carica_con_sibe"));
    ASSERT_TRUE(attendi([&] { return popup(); }));
    scegli({scelto("buono.pdf", pdf("buono")), scelto("rotto.pdf", pdf("rotto")),
            scelto("foto.heic", jpg("heic"))});
    // The header counts accepted and discarded files apart: of the three picked, the HEIC is
    // discarded by the checks, which leaves two being read.
    ASSERT_TRUE(attendi([&] {
        return testo(QStringLiteral("testata_carica")) ==
               QStringLiteral("Sibe sta leggendo 2 documenti… · 1 scartato");
    }));
    EXPECT_TRUE(trova(QStringLiteral("nota_carica")));
    EXPECT_EQ(fondo(QStringLiteral("rivedi_carica")), QColor::fromRgba(0xFFDDDDDD));
    // The failing one is answered at once, the good one after 30 s.
    ASSERT_TRUE(attendi([&] {
        // The condition is polled, so it checks that the popup and its rows exist before it reads
        // a state. Rows keep the order of the pick: 0 is buono.pdf and 1 is rotto.pdf.
        return popup() && !popup()->righe().isEmpty() &&
               popup()->righe()[0].stato == StatoCaricamento::inLettura &&
               popup()->righe()[1].stato == StatoCaricamento::errore;
    }));
    salvaPng(QStringLiteral("carica_sibe_progresso"));
    // Advancing the clock by exactly the delay brings the good answer due without 30 real seconds
    // passing.
    m_clock->advance(30s);
    ASSERT_TRUE(attendiTestata(QStringLiteral("Sibe ha finito: 1 su 2 pronti · 1 scartato")));
    // A failed file and a discarded one end differently: rotto.pdf was uploaded and carries Sibe's
    // error, so it counts in "1 su 2", while foto.heic was never sent and counts only as
    // discarded.
    EXPECT_EQ(righe(), (QStringList{"buono.pdf | " + kPronto,
                                    "rotto.pdf | " + kErrore + " | Sibe non ha letto rotto.pdf",
                                    "foto.heic | " + kScartato +
                                        " | formato HEIC: esporta la foto in JPG (o PDF) e "
                                        "ricaricala"}));
    // The refused file is removed again; the good one stays for the proposal.
    ASSERT_EQ(fileArchiviati().size(), 1);
    // The stored name has something in front of the original one, so just its ending is compared.
    EXPECT_TRUE(fileArchiviati()[0].endsWith(QStringLiteral("_buono.pdf")));
    salvaPng(QStringLiteral("carica_sibe_finito"));

    // One ready file is enough to make RIVEDI usable, even with a failed and a discarded one
    // beside it.
    EXPECT_EQ(fondo(QStringLiteral("rivedi_carica")), QColor::fromRgba(0xFFA8D8A8));
    clicca(QStringLiteral("rivedi_carica"));
    EXPECT_TRUE(attendiPagina(QStringLiteral("orv::RevisioneArchivistaPage")));
    EXPECT_FALSE(popup());
}

TEST_F(CaricaConSibeTest, OltreI540SecondiSibeNonHaRispostoEIlFileVaVia) {
    m_uid = rspp();
    // The answer would come after 600 s, later than the 540 s limit of the call, so the timeout is
    // certain to come first.
    m_ritardo = 600s;
    ASSERT_TRUE(apri());
    clicca(QStringLiteral("pill_carica_con_sibe"));
    ASSERT_TRUE(attendi([&] { return popup(); }));
    scegli({scelto("lungo.pdf", pdf("lungo"))});
    ASSERT_TRUE(attendi([&] {
        return popup() && popup()->righe().size() == 1 &&
               popup()->righe()[0].stato == StatoCaricamento::inLettura;
    }));
    EXPECT_EQ(testo(QStringLiteral("stato_carica_0")), QStringLiteral("Sibe sta leggendo…"));
    // The file is stored before Sibe reads it. This check gives the later one its meaning: the
    // empty archive after the timeout shows a removal, not an upload that never took place.
    EXPECT_EQ(fileArchiviati().size(), 1);
    // Reaching the limit exactly is enough to end the call; the answer, due 60 s later, plays no
    // part.
    m_clock->advance(540s);
    ASSERT_TRUE(attendiTestata(QStringLiteral("Sibe ha finito: 0 su 1 pronti")));
    // The label names end with the row's index, so errore_carica_0 belongs to the first row.
    EXPECT_EQ(testo(QStringLiteral("errore_carica_0")),
              QStringLiteral("Sibe non ha risposto in tempo: riprova con un file più piccolo"));
    EXPECT_TRUE(fileArchiviati().isEmpty());
    EXPECT_EQ(fondo(QStringLiteral("rivedi_carica")), QColor::fromRgba(0xFFDDDDDD));
}

// A picked file with a size and no bytes could not be read and is skipped;
// an empty file is taken as it is.
TEST_F(CaricaConSibeTest, DeiCinqueFileSceltiUnoSenzaContenutoESaltatoQuelloVuotoVa) {
    m_uid = rspp();
    ASSERT_TRUE(apri());
    clicca(QStringLiteral("pill_carica_con_sibe"));
    ASSERT_TRUE(attendi([&] { return popup(); }));
    // b.pdf declares 1200 bytes but carries none, so it is skipped with a message and gets no row.
    // d.jpg declares 0 and carries 0, which is consistent, so it goes on. Five picked less one
    // skipped gives "4 su 4".
    scegli({scelto("a.pdf", pdf("a")), desktop::PickedFile{"b.pdf", "/tmp/b.pdf", {}, 1200},
            scelto("c.png", QByteArray("\x89PNG\r\n\x1A\n", 8) + "c"),
            desktop::PickedFile{"d.jpg", "/tmp/d.jpg", {}, 0}, scelto("e.jpg", jpg("e"))});
    EXPECT_EQ(messaggio(), QStringLiteral("1 file non leggibili, saltati"));
    ASSERT_TRUE(attendiTestata(QStringLiteral("Sibe ha finito: 4 su 4 pronti")));
    EXPECT_EQ(nomiChiamati(), (QStringList{"a.pdf", "c.png", "d.jpg", "e.jpg"}));

    ASSERT_EQ(m_picker->calls().size(), 1);
    const desktop::PickOptions &o = m_picker->calls()[0];
    // heic and heif can be picked although the checks refuse them afterwards; that is how a picked
    // HEIC gets its row with the advice to export it.
    EXPECT_EQ(o.extensions, (QStringList{"pdf", "jpg", "jpeg", "png", "heic", "heif"}));
    EXPECT_TRUE(o.allowMultiple);
    // 20971520 is 20 * 1024 * 1024, the same 20 MB that the refusal text names as the maximum.
    EXPECT_EQ(o.maxBytes, 20971520);
}

TEST_F(CaricaConSibeTest, UnFileTroppoGrandeArrivaSenzaByteEConLaSuaMisura) {
    m_uid = rspp();
    ASSERT_TRUE(apri());
    clicca(QStringLiteral("pill_carica_con_sibe"));
    ASSERT_TRUE(attendi([&] { return popup(); }));
    // Over the limit the picker gives the size and no bytes: refused, not "unreadable".
    scegli({desktop::PickedFile{"enorme.pdf", "/tmp/enorme.pdf", {}, qint64(25) * 1024 * 1024}});
    ASSERT_TRUE(attendiTestata(QStringLiteral("Nessun documento caricato: 1 scartato")));
    // The empty message is what separates this case from an unreadable file: both come without
    // bytes, but a size over the limit gives a discarded row instead of the "saltati" notice.
    EXPECT_EQ(messaggio(), QString());
    // The shown size comes from the declared one, as there are no bytes to measure: 25 * 1024 *
    // 1024 bytes read as 25.0 MB.
    EXPECT_EQ(righe(), QStringList{"enorme.pdf | " + kScartato +
                                   " | troppo grande (25.0 MB): il massimo è 20 MB"});
}

// 25 files dropped at once: read one at a time off the UI thread, which never
// stalls over 50 ms; once 20 are accepted the other 5 are listed unread.
// Timed in a process of its own (a suite of its own), with nothing of the
// other cases left in it.
using CaricaConSibeTempiTest = CaricaConSibeTest;

TEST_F(CaricaConSibeTempiTest, VenticinqueFileTrascinatiSenzaFermareLaFinestra) {
    m_uid = rspp();
    ASSERT_TRUE(apri());
    QList<QUrl> urls;
    // 8 MB of filler keeps each file under the 20 MB limit yet makes the twenty accepted ones add
    // up to about 160 MB, enough for reading on the UI thread to show up as a long pause.
    const QByteArray riempimento(8 * 1024 * 1024, ' ');
    for (int i = 0; i < 25; ++i) {
        // The number is padded to two digits, so 3 gives doc03.pdf.
        const QString nome = QStringLiteral("doc%1.pdf").arg(i, 2, 10, QLatin1Char('0'));
        urls << fileLocale(nome, pdf(nome) + riempimento);
    }
    QElapsedTimer orologio;
    // Stays empty until the first upload call, which lets the wait below tell "not started" from a
    // start at 0 ms.
    std::optional<qint64> inizioCaricamenti;
    QStringList caricati;
    // Uploads nothing: it notes when the first call arrives, collects the names and returns a
    // default result at once. It holds the test's locals by reference, so the calls must be over
    // before the test ends; the wait for 20 names sees to that.
    CaricaPerSibe carica =
        [&](QStringList, QByteArray, QString nome,
            std::function<void(StatoCaricamento)>) -> QCoro::Task<archivista::EsitoClassifica> {
        if (!inizioCaricamenti)
            inizioCaricamenti = orologio.elapsed();
        caricati << nome;
        co_return archivista::EsitoClassifica{};
    };
    // The popup is built directly, with one company and an empty known archive, so no file can be
    // discarded as a twin and the upload function is the one above.
    auto *p = new PopupCaricaConSibe({QStringLiteral("Acme")}, ArchivioNoto{}, false, carica,
                                     PropostePerSibe{});
    ASSERT_TRUE(mostraPopup(p));

    // The beat of the UI thread until the uploads start (reading and guards).
    QList<qint64> battiti;
    QTimer battito;
    // Each timeout needs the event loop to turn, so a gap between beats much longer than 2 ms is
    // time in which the UI thread could not serve events.
    battito.setInterval(2);
    QObject::connect(&battito, &QTimer::timeout, [&] { battiti << orologio.elapsed(); });
    orologio.start();
    battito.start();
    // One beat before the drop and one right after it make the time spent inside the drop itself
    // count as a gap, even if the timer never fires during it.
    battiti << 0;
    lascia(p, urls);
    battiti << orologio.elapsed();
    // Reading and measuring 160 MB off the UI thread takes its time under the
    // sanitizers on a busy machine; the UI thread's beat is what is checked.
    ASSERT_TRUE(QTest::qWaitFor([&] { return inizioCaricamenti.has_value(); }, 120000));
    battito.stop();
    qint64 pausaMassima = 0;
    qint64 prima = 0;
    // Finds the longest gap up to the first upload. With beats at 0, 4, 6 and 30 ms and the
    // uploads starting at 35, the gaps are 4, 2 and 24, the closing stretch is 5 and the result is
    // 24.
    for (qint64 t : std::as_const(battiti)) {
        // Later beats fall in the upload phase, which this measurement leaves out.
        if (t > *inizioCaricamenti)
            break;
        pausaMassima = std::max(pausaMassima, t - prima);
        prima = t;
    }
    // Adds the stretch from the last beat to the first upload. Without it a stall just before the
    // uploads would go unseen, since no beat closes that gap.
    pausaMassima = std::max(pausaMassima, *inizioCaricamenti - prima);
    // Reading the 160 MB on this thread stands it still for seconds; the
    // sanitized build on a busy machine alone reaches 50 ms between beats.
    EXPECT_LT(pausaMassima, 100) << "the UI thread stood still for " << pausaMassima << " ms";

    // Both counts are awaited, because a row can be listed before its upload function has been
    // called.
    ASSERT_TRUE(attendi([&] { return p->righe().size() == 20 && caricati.size() == 20; }));
    ASSERT_EQ(p->scartate().size(), 5);
    for (int i = 0; i < 5; ++i) {
        // Files are accepted in the order of the drop, so doc00 to doc19 fill the twenty places
        // and doc20 to doc24 are left over.
        EXPECT_EQ(p->scartate()[i].nome, QStringLiteral("doc%1.pdf").arg(20 + i));
        EXPECT_EQ(p->scartate()[i].scarto, kScartoOltreIlLimite);
    }
    salvaPng(QStringLiteral("carica_sibe_oltre_20"));
    clicca(QStringLiteral("chiudi_carica"));
    settle();
}

// A folder counts as one unreadable file. Alone it leaves the popup ready for another choice, and
// beside a real file it does not hold that file back.
TEST_F(CaricaConSibeTest, UnaCartellaTrascinataESaltata) {
    m_uid = rspp();
    ASSERT_TRUE(apri());
    const QUrl cartella = QUrl::fromLocalFile(m_dir.path());

    // Only a folder: the popup stays on its choice.
    clicca(QStringLiteral("pill_carica_con_sibe"));
    ASSERT_TRUE(attendi([&] { return popup(); }));
    lascia(popup(), {cartella});
    EXPECT_TRUE(
        attendi([&] { return messaggio() == QLatin1String("1 file non leggibili, saltati"); }));
    settle();
    // After a drop with nothing usable the popup must be back at its first state, with the button
    // enabled again, or the user could only close it.
    EXPECT_EQ(testo(QStringLiteral("testo_trascina")), QStringLiteral("trascina qui i documenti"));
    EXPECT_TRUE(trova(QStringLiteral("scegli_file"))->isEnabled());
    // A tap outside closes it.
    QTest::mouseClick(trova(QStringLiteral("fuori_popup")), Qt::LeftButton, {}, QPoint(5, 5));
    settle();
    ASSERT_FALSE(popup());

    // A folder beside a file on the pill: the file goes on alone.
    lascia(trova(QStringLiteral("pill_carica_con_sibe")),
           {cartella, fileLocale("dvr.pdf", pdf("dvr"))});
    EXPECT_TRUE(
        attendi([&] { return messaggio() == QLatin1String("1 file non leggibili, saltati"); }));
    ASSERT_TRUE(attendiTestata(QStringLiteral("Sibe ha finito: 1 su 1 pronti")));
    EXPECT_EQ(nomiChiamati(), QStringList{"dvr.pdf"});
}

TEST_F(CaricaConSibeTest, ChiusoPrimaDeiControlliNonCaricaNulla) {
    m_uid = rspp();
    ASSERT_TRUE(apri());
    lascia(trova(QStringLiteral("pill_carica_con_sibe")), {fileLocale("dvr.pdf", pdf("dvr"))});
    ASSERT_TRUE(popup());
    // No wait stands between the drop and this close. A settle() here could let the checks finish
    // and the upload begin, which is the situation of the next case.
    chiudiPopup(popup());
    // The measuring ends after the popup has gone: nothing more happens.
    QTest::qWait(300);
    settle();
    // That nothing happens cannot be awaited as a condition, so these checks come after a fixed
    // pause that gives a late result time to arrive.
    EXPECT_FALSE(popup());
    EXPECT_TRUE(chiamate(QStringLiteral("classificaDocumenti")).isEmpty());
    EXPECT_TRUE(fileArchiviati().isEmpty());
}

// Closing the popup does not cancel an upload under way: the file stays stored and its proposal is
// still counted on the archive page.
TEST_F(CaricaConSibeTest, ChiusoDuranteLaLetturaIlCaricamentoProsegue) {
    m_uid = rspp();
    m_ritardo = 60s;
    ASSERT_TRUE(apri());
    clicca(QStringLiteral("pill_carica_con_sibe"));
    ASSERT_TRUE(attendi([&] { return popup(); }));
    scegli({scelto("dvr.pdf", pdf("dvr"))});
    // The close has to come after reading has begun; closed before the checks end, the popup would
    // upload nothing, as in the previous case.
    ASSERT_TRUE(attendi([&] {
        return popup() && popup()->righe().size() == 1 &&
               popup()->righe()[0].stato == StatoCaricamento::inLettura;
    }));
    clicca(QStringLiteral("chiudi_carica"));
    settle();
    ASSERT_FALSE(popup());
    m_clock->advance(60s);
    // The proposal reaches the review list all the same.
    ASSERT_TRUE(attendi([&] { return trova(QStringLiteral("badge_da_rivedere")); }));
    EXPECT_EQ(testo(QStringLiteral("badge_da_rivedere_testo")), QStringLiteral("1 da rivedere"));
    EXPECT_EQ(fileArchiviati().size(), 1);
    // Closing leaves the user on the archive page; the review page opens on request, through
    // RIVEDI or the badge.
    EXPECT_EQ(paginaMostrata(), QStringLiteral("orv::RsppHome2Widget"));
}

// --- The archive page's pills -------------------------------------------------

TEST_F(CaricaConSibeTest, IlContoDaRivedereSegueLeProposte) {
    m_uid = rspp();
    ASSERT_TRUE(apri());
    ASSERT_TRUE(trova(QStringLiteral("pill_carica_con_sibe")));
    // With no open proposals there is no badge at all, rather than one that shows zero.
    EXPECT_FALSE(trova(QStringLiteral("badge_da_rivedere")));

    for (const char *id : {"p1", "p2", "p3", "p4"})
        proposta(QString::fromLatin1(id));
    ASSERT_TRUE(attendi([&] { return trova(QStringLiteral("badge_da_rivedere")); }));
    EXPECT_EQ(testo(QStringLiteral("badge_da_rivedere_testo")), QStringLiteral("4 da rivedere"));
    EXPECT_EQ(fondo(QStringLiteral("badge_da_rivedere")), QColor::fromRgba(0xFFFBE38B));
    auto *carica = trova(QStringLiteral("pill_carica_con_sibe"));
    auto *badge = trova(QStringLiteral("badge_da_rivedere"));
    // QRect::right() is the last pixel inside the rectangle, hence the extra 1: a pill from 100
    // with width 50 ends at 149, and a badge starting at 156 leaves 156 - 149 - 1 = 6 pixels.
    EXPECT_EQ(badge->geometry().left() - carica->geometry().right() - 1, 6);
    salvaPng(QStringLiteral("archivio_pillole_sibe"));

    // A proposal closed by the server leaves the count.
    unisci(QStringLiteral("documentiProposti/p4"), {{"stato", "confermato"}});
    // The page is not reopened between the change and this wait, so the count has to follow the
    // data while it is shown.
    ASSERT_TRUE(attendi(
        [&] { return testo(QStringLiteral("badge_da_rivedere_testo")) == "3 da rivedere"; }));
    tocca(QStringLiteral("badge_da_rivedere"));
    EXPECT_TRUE(attendiPagina(QStringLiteral("orv::RevisioneArchivistaPage")));
}

TEST_F(CaricaConSibeTest, UnNomeInArchivioSenzaImprontaAvvisaLoStesso) {
    m_uid = rspp();
    // An older upload without a hash still names its file.
    documento(QStringLiteral("vecchio"), QStringLiteral("Acme"), QString(),
              QStringLiteral("valutazione_rischi"), QStringLiteral("dvr"), QStringLiteral("DVR"),
              {{"fileName", " Visura.PDF"}});
    ASSERT_TRUE(apri());
    // The stored name is " Visura.PDF", with a leading space and capitals, so the match has to
    // ignore both.
    lascia(trova(QStringLiteral("pill_carica_con_sibe")),
           {fileLocale("visura.pdf", pdf("visura"))});
    ASSERT_TRUE(attendiTestata(QStringLiteral("Sibe ha finito: 1 su 1 pronti")));
    // A matching name without a hash cannot prove equal content, so the file is uploaded and ready
    // with a warning on its row, where a true twin would be discarded.
    EXPECT_EQ(righe(), QStringList{"visura.pdf | " + kPronto +
                                   " | in archivio c'è già un file con questo nome — caricato "
                                   "lo stesso"});
    EXPECT_EQ(testo(QStringLiteral("avviso_carica_0")),
              QStringLiteral("in archivio c'è già un file con questo nome — caricato lo stesso"));
}

TEST_F(CaricaConSibeTest, LAziendaDellAmbitoVienePrimaEDecideLaCartella) {
    m_uid = rspp();
    ASSERT_TRUE(apri());
    // Choosing Beta on the page makes it the scope for the drop that follows.
    tocca(QStringLiteral("senzagruppo_Beta"));
    lascia(trova(QStringLiteral("pill_carica_con_sibe")), {fileLocale("dvr.pdf", pdf("dvr"))});
    ASSERT_TRUE(attendiTestata(QStringLiteral("Sibe ha finito: 1 su 1 pronti")));
    ASSERT_EQ(chiamate(QStringLiteral("classificaDocumenti")).size(), 1);
    const QJsonObject args = chiamate(QStringLiteral("classificaDocumenti"))[0].args;
    // The scope's company first, then the rest of the archive.
    EXPECT_EQ(args.value("aziende").toArray(), (QJsonArray{"Beta", "Acme"}));
    // The folder follows the first company in the list, so putting the scope first moves the
    // upload from Acme's folder to Beta's.
    EXPECT_TRUE(args.value("percorsoStorage").toString().startsWith(QStringLiteral("rspp/Beta/")));
}

TEST_F(CaricaConSibeTest, IlDatoreDaSoloNonVedeLaPillola) {
    account(QStringLiteral("capo@acme.it"), {{"azienda", "Acme"}, {"datoreDi", "Acme"}});
    ASSERT_TRUE(apri(QStringLiteral("capo@acme.it")));
    // The action line must be there, so that the missing pill below means it is withheld from this
    // account and not that the page has yet to be drawn.
    EXPECT_TRUE(trova(QStringLiteral("linea_azioni")));
    EXPECT_FALSE(trova(QStringLiteral("pill_carica_con_sibe")));
}

// Two files with the same name and content are dropped together. When no company allows identical
// files the second is discarded; when Beta alone allows them both are uploaded, the second with a
// warning.
TEST_F(CaricaConSibeTest, UnaSolaAziendaCheAmmetteGliIdenticiNonFaScartare) {
    struct Caso {
        const char *nome;
        const char *ammette; // the company whose settings allow identical files
        QStringList righe;
    };
    const QString gemello =
        QStringLiteral(" | file identico a uno scelto due volte in questo giro: stesso nome e "
                       "stesso contenuto — scartato senza caricarlo");
    const QString avviso =
        QStringLiteral(" | stesso contenuto di «dvr.pdf», scelto due volte in questo giro — "
                       "caricati tutti e due: se è un documento collettivo va bene");
    // The empty string equals no company, so the first case writes caricaAncheIdentici as false
    // for Beta and the second writes it as true.
    const QList<Caso> casi = {
        {"nessuna", "", {"dvr.pdf | " + kPronto, "dvr.pdf | " + kScartato + gemello}},
        {"Beta", "Beta", {"dvr.pdf | " + kPronto, "dvr.pdf | " + kPronto + avviso}},
    };
    m_uid = rspp();
    for (const Caso &caso : casi) {
        SCOPED_TRACE(caso.nome);
        // Content of its own: the first case's uploads are open proposals for the second.
        const QString cartella = QString::fromLatin1(caso.nome) + QLatin1Char('/');
        // The twins share name and content but need separate folders, or the second would
        // overwrite the first on disk.
        const QUrl uno = fileLocale(cartella + "uno/dvr.pdf", pdf(cartella));
        const QUrl due = fileLocale(cartella + "due/dvr.pdf", pdf(cartella));
        scrivi(QStringLiteral("liste/Beta"),
               {{"azienda", "Beta"}, {"caricaAncheIdentici", QString(caso.ammette) == "Beta"}});
        // The app starts on the first pass, after the settings are written; the second pass opens
        // the archive page again on the running app, with the changed setting in place.
        if (!m_app)
            ASSERT_TRUE(apri());
        else
            m_app->router()->pushNamed(QStringLiteral("RsppHome2"));
        ASSERT_TRUE(attendiPagina(QStringLiteral("orv::RsppHome2Widget")) && attendiDati());
        lascia(trova(QStringLiteral("pill_carica_con_sibe")), {uno, due});
        // Just the start of the header is compared, because the counts after it differ between the
        // two cases.
        ASSERT_TRUE(attendi([&] {
            return testo(QStringLiteral("testata_carica"))
                .startsWith(QStringLiteral("Sibe ha finito"));
        }));
        EXPECT_EQ(righe(), caso.righe);
        // Closing matters for the next pass: a popup left open already shows a finished header,
        // which could satisfy the wait above before the new files are read.
        clicca(QStringLiteral("chiudi_carica"));
        settle();
    }
}

// Twins of an archived file, of an open proposal and of a file earlier in the
// drop are discarded without counting toward the 20: the drop reads on until
// 20 files are accepted, and only what comes after them is left unread.
TEST_F(CaricaConSibeTest, IGemelliNonContanoFraIVentiDiUnTrascinamento) {
    m_uid = rspp();
    documento(QStringLiteral("dvr"), QStringLiteral("Acme"), QString(),
              QStringLiteral("valutazione_rischi"), QStringLiteral("dvr"), QStringLiteral("DVR"),
              {{"fileName", "dvr.pdf"}, {"hash", hashFile(pdf("dvr"))}});
    scrivi(QStringLiteral("documentiProposti/attesa"), {{"stato", "daRivedere"},
                                                        {"nomeFile", "attesa.pdf"},
                                                        {"aziende", QStringList{"Acme"}},
                                                        {"azienda", "Acme"},
                                                        {"caricatoDa", m_uid},
                                                        {"hash", hashFile(pdf("attesa"))},
                                                        {"creatoIl", m_clock->now()}});
    ASSERT_TRUE(apri());
    // Two-digit padding makes alphabetical and numeric order agree (doc02 before doc10), as the
    // comparison with nomiChiamati() needs.
    const auto nuovo = [](int i) {
        return QStringLiteral("doc%1.pdf").arg(i, 2, 10, QLatin1Char('0'));
    };
    // The drop holds 24 files: the archive's twin, doc00 to doc09, a second doc00, the proposal's
    // twin and doc10 to doc20. Less the three twins, 21 are new, so doc00 to doc19 are accepted
    // and doc20 is the one left unread.
    QList<QUrl> urls{fileLocale("dvr.pdf", pdf("dvr"))};
    for (int i = 0; i < 10; ++i)
        urls << fileLocale(nuovo(i), pdf(nuovo(i)));
    urls << fileLocale("copia/doc00.pdf", pdf("doc00.pdf"))
         << fileLocale("attesa.pdf", pdf("attesa"));
    for (int i = 10; i < 21; ++i)
        urls << fileLocale(nuovo(i), pdf(nuovo(i)));
    lascia(trova(QStringLiteral("pill_carica_con_sibe")), urls);
    ASSERT_TRUE(attendiTestata(QStringLiteral("Sibe ha finito: 20 su 20 pronti · 4 scartati")))
        << testo(QStringLiteral("testata_carica")).toStdString();
    QStringList attesi;
    for (int i = 0; i < 20; ++i)
        attesi << nuovo(i);
    EXPECT_EQ(nomiChiamati(), attesi);
    const QString identico = QStringLiteral(": stesso nome e stesso contenuto — scartato senza "
                                            "caricarlo");
    ASSERT_EQ(popup()->scartate().size(), 4);
    // The discarded files are listed in the order of the drop, each with its own reason: the
    // archive, this same round, the open proposals and last the limit.
    const QStringList scarti{
        "dvr.pdf | file identico a uno già in archivio" + identico,
        "doc00.pdf | file identico a uno scelto due volte in questo giro" + identico,
        "attesa.pdf | file identico a uno già nella lista «da rivedere»" + identico,
        "doc20.pdf | " + kScartoOltreIlLimite};
    for (int i = 0; i < 4; ++i) {
        const _RigaCaricamento &r = popup()->scartate()[i];
        EXPECT_EQ(r.nome + " | " + r.scarto.value_or(QString()), scarti[i]);
    }

    // Read on its own, a twin keeps its hash and lets its bytes go.
    const Trascinati letti = run(leggiTrascinati(
        {desktop::DroppedItem{"dvr.pdf", urls[0].toLocalFile(), pdf("dvr").size(), true}},
        GemelliNoti{ArchivioNoto{{{hashFile(pdf("dvr")), "dvr.pdf"}}, {}}, {}, true}));
    ASSERT_EQ(letti.file.size(), 1);
    EXPECT_TRUE(letti.file[0].byte.isEmpty());
    EXPECT_EQ(letti.file[0].hash, hashFile(pdf("dvr")));
}

// --- The company profile page ------------------------------------------------

TEST_F(CaricaConSibeTest, IlBottoneDelProfiloCaricaPerLaSuaAzienda) {
    m_uid = rspp();
    scrivi(QStringLiteral("liste/Acme"), {{"azienda", "Acme"}});
    documento(QStringLiteral("dvr"), QStringLiteral("Acme"), QString(),
              QStringLiteral("valutazione_rischi"), QStringLiteral("dvr"), QStringLiteral("DVR"),
              {{"fileName", "DVR 2025.pdf"}, {"hash", hashFile(pdf("dvr 2025"))}});
    // The app is started and signed in step by step here, because this case opens the profile page
    // instead of the archive page.
    avvia();
    accedi(kRspp);
    m_app->router()->pushNamed(QStringLiteral("ProfiloAzienda"));
    ASSERT_TRUE(attendiPagina(QStringLiteral("orv::ProfiloAziendaPage")));
    ASSERT_TRUE(attendi([&] { return trova(QStringLiteral("carica_con_sibe_profilo")); }));
    auto *pagina = qobject_cast<ProfiloAziendaPage *>(paginaCorrente());
    // The rest relies on Acme being the page's company: it decides which archive the twins are
    // sought in and which company is sent.
    ASSERT_EQ(pagina->aziendaScelta(), QStringLiteral("Acme"));
    salvaPng(QStringLiteral("profilo_carica_con_sibe"));

    clicca(QStringLiteral("carica_con_sibe_profilo"));
    ASSERT_TRUE(attendi([&] { return popup(); }));
    // The company's own archive: a copy of its DVR is discarded, a new one goes.
    scegli({scelto("DVR 2025.pdf", pdf("dvr 2025")), scelto("visura.pdf", pdf("visura"))});
    ASSERT_TRUE(attendiTestata(QStringLiteral("Sibe ha finito: 1 su 1 pronti · 1 scartato")));
    // The DVR was picked first but is listed last, since accepted rows come before discarded ones.
    EXPECT_EQ(righe(), (QStringList{"visura.pdf | " + kPronto,
                                    "DVR 2025.pdf | " + kScartato +
                                        " | file identico a uno già in archivio: stesso nome e "
                                        "stesso contenuto — scartato senza caricarlo"}));
    ASSERT_EQ(chiamate(QStringLiteral("classificaDocumenti")).size(), 1);
    // From the profile just its own company is sent, while the archive page sends every managed
    // one.
    EXPECT_EQ(chiamate(QStringLiteral("classificaDocumenti"))[0].args.value("aziende").toArray(),
              QJsonArray{"Acme"});
}

} // namespace
} // namespace orv::test
