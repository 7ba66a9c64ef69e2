/*
 * Checks the journal of user actions: first the pure functions that clean, decode and select
 * entries, then DiarioAzioni with its store, queue and uploads. registra stores an entry as
 * in_corso, runs the step, closes the entry as riuscita or fallita and then tries to upload it; an
 * uploaded entry leaves the device. The journal's state is static, so DiarioTest resets it before
 * and after each test. Time moves only when a test advances the clock, while uploads also need the
 * event loop to run, through lascia or qWaitFor. Tests that inspect stored entries mostly sign
 * nobody in, which keeps uploads away.
 */
#include "components/diario_azioni/diario_azioni.h"
#include "components/diario_azioni_cf/installa_diario_azioni.h"
#include "components_fixture.h"
#include "custom_code/actions/action_services.h"
#include "custom_code/actions/azioni_richieste.h"
#include "database_finto.h"
#include "platform/core/clock.h"
#include "platform/core/delay.h"
#include "platform/functions/fake_functions_client.h"
#include "platform/prefs/preferences.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>
#include <coroutine>
#include <limits>
#include <optional>
#include <stdexcept>

namespace orv::test {
namespace {

using namespace std::chrono_literals;

// The journal is one JSON array under this preference key; tests write to it directly to plant a
// full or a broken store.
const QString kChiave = QString::fromLatin1(kChiaveDiarioAzioni);

// Builds an entry with a fixed action name, user number "0" and no details. The error comes last
// here but before the time in the constructor.
VoceDiario voce(const QString &id, const QString &esito, const QString &uid, const QString &azienda,
                const QDateTime &quando, const QString &errore = {}) {
    return VoceDiario(id, QStringLiteral("prova"), esito, errore, quando, {}, uid,
                      QStringLiteral("0"), azienda, QString::fromLatin1(kPiattaformaDiario),
                      QString::fromLatin1(kVersioneAppDiario));
}

// Values that JSON cannot hold become text: dates as ISO 8601 in UTC with milliseconds, NaN and
// the infinities by name. Numbers and booleans keep their type, and lists and maps are cleaned
// inside as well.
TEST(VoceDiarioPura, DettagliSanificatiELimitati) {
    const QDateTime quando(QDate(2026, 3, 1), QTime(10, 30, 5, 120), Qt::UTC);
    const QVariantMap d = sanificaDettagli(
        {{QStringLiteral("data"), quando},
         {QStringLiteral("nan"), std::nan("")},
         {QStringLiteral("inf"), -std::numeric_limits<double>::infinity()},
         {QStringLiteral("n"), 3},
         {QStringLiteral("x"), 2.5},
         {QStringLiteral("nullo"), QVariant()},
         {QStringLiteral("lista"), QVariantList{quando, true}},
         {QStringLiteral("mappa"), QVariantMap{{QStringLiteral("k"), std::nan("")}}}});
    EXPECT_EQ(d.value(QStringLiteral("data")), QStringLiteral("2026-03-01T10:30:05.120Z"));
    EXPECT_EQ(d.value(QStringLiteral("nan")), QStringLiteral("NaN"));
    EXPECT_EQ(d.value(QStringLiteral("inf")), QStringLiteral("-Infinity"));
    EXPECT_EQ(d.value(QStringLiteral("n")), 3);
    EXPECT_EQ(d.value(QStringLiteral("x")), 2.5);
    // value() returns an invalid QVariant both for a null entry and for an absent key, so this
    // accepts either.
    EXPECT_FALSE(d.value(QStringLiteral("nullo")).isValid());
    EXPECT_EQ(d.value(QStringLiteral("lista")),
              (QVariantList{QStringLiteral("2026-03-01T10:30:05.120Z"), true}));
    EXPECT_EQ(d.value(QStringLiteral("mappa")).toMap().value(QStringLiteral("k")),
              QStringLiteral("NaN"));

    // {"t":"…"} is 8 characters around the text.
    const QVariantMap al2000{{QStringLiteral("t"), QString(1992, QLatin1Char('a'))}};
    const QVariantMap al2001{{QStringLiteral("t"), QString(1993, QLatin1Char('a'))}};
    // 1992 + 8 = 2000 characters pass untouched, while 1993 + 8 = 2001 are too many. The map is
    // then replaced whole by a marker, not cut, so what is stored stays well formed.
    EXPECT_EQ(sanificaDettagli(al2000), al2000);
    EXPECT_EQ(sanificaDettagli(al2001), (QVariantMap{{QStringLiteral("dettagliTroncati"), true}}));
}

TEST(VoceDiarioPura, ErroriRipulitiETroncati) {
    struct Caso {
        const char *in;
        const char *out;
    };
    // In web addresses the separator is the encoded slash, in upper or lower case, and the query
    // goes away with its token. A bare path with three slashes loses its file name, but one with a
    // single slash, as in "rspp/file.pdf", is left alone.
    const Caso casi[] = {
        {"upload fallito gs://bucket/assenze/u1/certificato.pdf e basta",
         "upload fallito gs://bucket/assenze/u1/<file> e basta"},
        {"vedi https://firebasestorage.googleapis.com/v0/b/x/o/rspp%2FAlfa%2Fdoc.pdf?alt=media&t=1 "
         "ok",
         "vedi https://firebasestorage.googleapis.com/v0/b/x/o/rspp%2FAlfa%2F<file> ok"},
        {"https://firebasestorage.googleapis.com/v0/b/x/o/a%2fb.pdf?token=1",
         "https://firebasestorage.googleapis.com/v0/b/x/o/a%2f<file>"},
        {"https://firebasestorage.googleapis.com/?token=segreto",
         "https://firebasestorage.googleapis.com/"},
        {"percorso assenze/u1/2026/malattia.pdf non trovato",
         "percorso assenze/u1/2026/<file> non trovato"},
        {"rspp/file.pdf", "rspp/file.pdf"},
        {"nessun percorso qui", "nessun percorso qui"},
    };
    for (const Caso &c : casi)
        EXPECT_EQ(sanificaErrore(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
    EXPECT_EQ(troncaErrore(QString(600, QLatin1Char('e'))).size(), 500);
    // Closing an entry as failed applies the same limit, so callers need not shorten the text
    // first.
    EXPECT_EQ(voce(QStringLiteral("a"), QStringLiteral("in_corso"), {}, {},
                   QDateTime::currentDateTimeUtc())
                  .chiudiFallita(QString(600, QLatin1Char('e')))
                  .errore()
                  .size(),
              500);
}

// An empty optional means the action counts as successful; otherwise the text is "code: message",
// with a default for either part that is missing or null.
TEST(VoceDiarioPura, EsitoDaMappaCF) {
    using V = QVariantMap;
    // The same failure is used twice: wrapped in a QVariant in the table, and passed as it is at
    // the end.
    const ResultMap fallitoIncapsulato{{QStringLiteral("success"), false},
                                       {QStringLiteral("error"), QStringLiteral("server giù")},
                                       {QStringLiteral("errorCode"), QStringLiteral("internal")}};
    // A success key that holds anything but the boolean true is a failure, even the text "true". A
    // map without that key, a plain text or a null value says nothing about failure and gives no
    // error.
    const struct {
        const char *nome;
        QVariant risultato;
        std::optional<QString> esito;
    } righe[] = {
        {"mappa fallita",
         V{{QStringLiteral("success"), false},
           {QStringLiteral("errorCode"), QStringLiteral("internal")},
           {QStringLiteral("error"), QStringLiteral("server giù")}},
         QStringLiteral("internal: server giù")},
        {"mappa fallita senza testi",
         V{{QStringLiteral("success"), false},
           {QStringLiteral("errorCode"), QVariant()},
           {QStringLiteral("error"), QVariant()}},
         QStringLiteral("unknown: errore sconosciuto")},
        {"mappa riuscita", V{{QStringLiteral("success"), true}}, std::nullopt},
        {"mappa senza success", V{{QStringLiteral("data"), 1}}, std::nullopt},
        {"success non booleano", V{{QStringLiteral("success"), QStringLiteral("true")}},
         QStringLiteral("unknown: errore sconosciuto")},
        {"ResultMap fallita in un QVariant", QVariant::fromValue(fallitoIncapsulato),
         QStringLiteral("internal: server giù")},
        {"ResultMap riuscita in un QVariant",
         QVariant::fromValue(ResultMap{{QStringLiteral("success"), true}}), std::nullopt},
        {"hash fallito",
         QVariantHash{{QStringLiteral("success"), false},
                      {QStringLiteral("errorCode"), QStringLiteral("unavailable")}},
         QStringLiteral("unavailable: errore sconosciuto")},
        {"testo", QVariant(QStringLiteral("testo")), std::nullopt},
        {"nulla", QVariant(), std::nullopt},
    };
    for (const auto &r : righe)
        EXPECT_EQ(esitoDaMappaCF(r.risultato), r.esito) << r.nome;
    EXPECT_EQ(esitoDaMappaCF(fallitoIncapsulato), QStringLiteral("internal: server giù"));
}

// A store that is absent, is not JSON or is not an array reads as an empty journal. Inside an
// array, bad elements are skipped one by one and the good ones keep their order.
TEST(VoceDiarioPura, LetturaDelloStore) {
    EXPECT_TRUE(decodificaVoci(std::nullopt).isEmpty());
    EXPECT_TRUE(decodificaVoci(QStringLiteral("non è json")).isEmpty());
    EXPECT_TRUE(decodificaVoci(QStringLiteral("{\"a\":1}")).isEmpty());

    // The time ends in 123 ms, so a round trip that kept only whole seconds would show.
    const QDateTime quando = QDateTime::fromMSecsSinceEpoch(1767258000123);
    const VoceDiario buona = voce(QStringLiteral("b"), QStringLiteral("riuscita"),
                                  QStringLiteral("u"), QStringLiteral("A"), quando);
    QJsonArray array;
    array.append(buona.toJson());
    QJsonObject cattiva = buona.toJson();
    // A good entry with just this one field of the wrong type: it must be dropped, not read with a
    // made-up time.
    cattiva.insert(QStringLiteral("timestampTentativo"), QStringLiteral("ieri"));
    array.append(cattiva);
    array.append(42);
    // The least that still reads as an entry: a null error and absent details become empty, and
    // the company, user number, platform and version may be missing.
    QJsonObject minima{{QStringLiteral("id"), QStringLiteral("m")},
                       {QStringLiteral("azione"), QStringLiteral("x")},
                       {QStringLiteral("esito"), QStringLiteral("fallita")},
                       {QStringLiteral("uid"), QString()},
                       {QStringLiteral("timestampTentativo"), 5},
                       {QStringLiteral("errore"), QJsonValue()}};
    array.append(minima);
    const QList<VoceDiario> lette =
        decodificaVoci(QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact)));
    // Four elements went in; the one with the text time and the number 42 are gone. The assertion
    // also guards the indexing below.
    ASSERT_EQ(lette.size(), 2);
    EXPECT_EQ(lette[0].toJson(), buona.toJson());
    EXPECT_EQ(lette[0].timestampTentativo().toMSecsSinceEpoch(), 1767258000123);
    EXPECT_EQ(lette[1].id(), QStringLiteral("m"));
    EXPECT_TRUE(lette[1].errore().isEmpty());
    EXPECT_TRUE(lette[1].dettagli().isEmpty());
}

// Covers the tidying of stored entries at a start and, separately, the choice of which ones to
// upload.
TEST(VoceDiarioPura, RiordinoESceltaDelleVoci) {
    const QDateTime adesso(QDate(2026, 6, 1), QTime(12, 0), Qt::UTC);
    // 7,776,000 s is 90 days of 86,400 s. An entry exactly that old is dropped, and one a minute
    // younger is kept.
    const QDateTime novantaGiorni = adesso.addSecs(-7776000);
    // Each entry differs in one respect: 1 was left open, 2 is at the age limit, 3 is just inside
    // it, 4 has no user, 5 belongs to another user and 6 has no company.
    const QList<VoceDiario> voci{
        voce(QStringLiteral("1"), QStringLiteral("in_corso"), QStringLiteral("u"),
             QStringLiteral("A"), adesso, QStringLiteral("resta")),
        voce(QStringLiteral("2"), QStringLiteral("riuscita"), QStringLiteral("u"),
             QStringLiteral("A"), novantaGiorni),
        voce(QStringLiteral("3"), QStringLiteral("riuscita"), QStringLiteral("u"),
             QStringLiteral("A"), novantaGiorni.addSecs(60)),
        voce(QStringLiteral("4"), QStringLiteral("riuscita"), QString(), QStringLiteral("A"),
             adesso),
        voce(QStringLiteral("5"), QStringLiteral("fallita"), QStringLiteral("altro"),
             QStringLiteral("A"), adesso),
        voce(QStringLiteral("6"), QStringLiteral("fallita"), QStringLiteral("u"), QString(),
             adesso),
    };
    const QList<VoceDiario> riordinate = scartaInutilizzabili(marcaOrfaneInterrotte(voci), adesso);
    QStringList ids;
    for (const VoceDiario &v : riordinate)
        ids << v.id() + QLatin1Char(':') + v.esito();
    EXPECT_EQ(ids, (QStringList{"1:interrotta", "3:riuscita", "5:fallita"}));
    // Marking an entry as interrupted changes its outcome but keeps the error text it already had.
    EXPECT_EQ(riordinate[0].errore(), QStringLiteral("resta"));

    EXPECT_TRUE(daSincronizzare(riordinate, QString()).isEmpty());
    // Given the untidied list, the choice looks at user and outcome only: 1 is still open, 4 and 5
    // are not this user's, while 2 and 6 pass despite their age and missing company. Dropping
    // those is the tidying's job.
    const QList<VoceDiario> scelte = daSincronizzare(voci, QStringLiteral("u"));
    ids.clear();
    for (const VoceDiario &v : scelte)
        ids << v.id();
    EXPECT_EQ(ids, (QStringList{"2", "3", "6"}));
}

// The journal on a memory store, a manual clock and the embedded database.
class DiarioTest : public ComponentsTest {
protected:
    void SetUp() override {
        // The base goes first, so that the embedded database is in place before the journal is set
        // up.
        ComponentsTest::SetUp();
        DiarioAzioni::reimposta();
        DiarioAzioni::impostaPreferenze(preferenze);
    }
    void TearDown() override {
        // The journal is unhooked and reset while the database still exists; the base removes that
        // last.
        disinstallaDiarioAzioni();
        setFunctionsClient(nullptr);
        DiarioAzioni::reimposta();
        ComponentsTest::TearDown();
    }

    void firma(const QString &uid) {
        // The numeric numeroID turns up in uploaded entries as the text "42" in idUtente.
        notificaRecordUtente(
            utente(uid, {{QStringLiteral("azienda"), "Alfa"}, {QStringLiteral("numeroID"), 42}}));
    }

    static QStringList esiti() {
        // Gives "action=outcome" in store order, so one comparison covers both the outcomes and
        // their sequence.
        QStringList out;
        for (const VoceDiario &v : DiarioAzioni::vociSalvate())
            out << v.azione() + QLatin1Char('=') + v.esito();
        return out;
    }

    // The uploaded documents, by id.
    static QCoro::Task<QMap<QString, db::Map>> leggiCaricati() {
        QMap<QString, db::Map> out;
        const db::Query tutti(db::CollectionReference(QStringLiteral("diagnosticaAzioni")));
        const core::Result<db::QuerySnapshot> letti = co_await firestore().get(tutti);
        // A failed read gives an empty map, the same as no uploads, so a check for emptiness
        // cannot tell the two apart.
        if (letti.ok()) {
            for (const db::DocumentSnapshot &doc : letti.value().docs)
                out.insert(doc.id(), doc.data());
        }
        co_return out;
    }
    QMap<QString, db::Map> caricati() { return QCoro::waitFor(leggiCaricati()); }

    // Lets pending event-loop work (uploads) run.
    static void lascia() { QTest::qWait(30); }

    // A member, so it is already in force when SetUp runs and stays so until after TearDown. It
    // moves only through advance; the waits of QTest run on real time beside it.
    core::ScopedClock orologio{QDateTime(QDate(2026, 1, 15), QTime(9, 0), Qt::UTC)};
    std::shared_ptr<prefs::MemoryPreferences> preferenze =
        std::make_shared<prefs::MemoryPreferences>();
};

QCoro::Task<int> passoConAttesa(int i) {
    // Spreads the waits so that steps end in another order than they began: i = 1 waits 70 ms, i =
    // 2 waits 30 ms and i = 3 waits 100 ms, the longest possible.
    co_await core::delay(std::chrono::milliseconds((i * 7) % 11 * 10));
    co_return i;
}

TEST_F(DiarioTest, AzioniSovrapposteNonPerdonoVoci) {
    // Nobody signed in: nothing is uploaded, the entries stay.
    std::vector<QCoro::Task<int>> azioni;
    // The tasks start at once and stop at their waits, so all thirty overlap. The last argument
    // judges a returned value: a text closes the entry as failed even though the step threw
    // nothing.
    for (int i = 0; i < 30; ++i) {
        const QVariantMap dettagli{{QStringLiteral("i"), i}};
        azioni.push_back(DiarioAzioni::registra<int>(
            QStringLiteral("a%1").arg(i), [i] { return passoConAttesa(i); }, dettagli,
            [](const int &r) -> std::optional<QString> {
                if (r % 3 == 0)
                    return QStringLiteral("multiplo di tre");
                return std::nullopt;
            }));
    }
    // The clock has not moved yet, so the entries are in the store before their steps have
    // finished.
    EXPECT_EQ(DiarioAzioni::vociSalvate().size(), 30);
    // 20 steps of 10 ms make 200 ms, twice the longest wait; the small steps let the closings
    // happen at different moments.
    for (int passo = 0; passo < 20; ++passo)
        orologio.advance(10ms);
    // The caller gets the step's value even when the journal has marked the action as failed.
    for (int i = 0; i < 30; ++i)
        EXPECT_EQ(QCoro::waitFor(std::move(azioni[i])), i);

    // Entries stay in the order the actions began, since closing one changes it in place. An
    // update lost between overlapping writes would show as a missing entry or one still in_corso.
    const QList<VoceDiario> voci = DiarioAzioni::vociSalvate();
    ASSERT_EQ(voci.size(), 30);
    QSet<QString> ids;
    for (int i = 0; i < 30; ++i) {
        const VoceDiario &v = voci[i];
        ids.insert(v.id());
        EXPECT_EQ(v.azione(), QStringLiteral("a%1").arg(i));
        EXPECT_EQ(v.esito(), i % 3 == 0 ? QStringLiteral("fallita") : QStringLiteral("riuscita"));
        EXPECT_EQ(v.dettagli().value(QStringLiteral("i")).toInt(), i);
        EXPECT_EQ(v.uid(), QString());
        EXPECT_EQ(v.idUtente(), QStringLiteral("0"));
        EXPECT_EQ(v.piattaforma(), QStringLiteral("linux"));
        EXPECT_EQ(v.versioneApp(), QStringLiteral("2026.09.11 V.4.20 (178)"));
    }
    EXPECT_EQ(ids.size(), 30);
}

QCoro::Task<int> passoCheFallisce() {
    // Waiting first makes the exception come out of a resumed step, not out of the call that
    // starts it.
    co_await core::delay(10ms);
    throw std::runtime_error("rete assente su gs://b/rspp/A/x.pdf");
}

// What the awaiting caller catches (waitFor itself cannot pass a failure on).
QCoro::Task<QString> erroreRicevuto(QCoro::Task<int> azione) {
    try {
        co_await std::move(azione);
    } catch (const std::runtime_error &e) {
        co_return QString::fromUtf8(e.what());
    }
    // Reached only if the action did not throw; the empty text then fails the caller's comparison.
    co_return QString();
}

TEST_F(DiarioTest, UnPassoCheLanciaChiudeLaVoceERilancia) {
    QCoro::Task<QString> ricevuto = erroreRicevuto(
        DiarioAzioni::registra<int>(QStringLiteral("lancia"), [] { return passoCheFallisce(); }));
    orologio.advance(10ms);
    // The caller sees the original message, file name included; only the copy in the journal is
    // cleaned.
    EXPECT_EQ(QCoro::waitFor(std::move(ricevuto)),
              QStringLiteral("rete assente su gs://b/rspp/A/x.pdf"));
    const QList<VoceDiario> voci = DiarioAzioni::vociSalvate();
    ASSERT_EQ(voci.size(), 1);
    EXPECT_EQ(voci[0].esito(), QStringLiteral("fallita"));
    EXPECT_EQ(voci[0].errore(), QStringLiteral("rete assente su gs://b/rspp/A/<file>"));
}

// A failure that comes back as a value, without an exception, must also close the entry as failed.
TEST_F(DiarioTest, UnRisultatoFallitoIncapsulatoChiudeLaVoceFallita) {
    const QVariant risultato = QVariant::fromValue(
        ResultMap{{QStringLiteral("success"), false},
                  {QStringLiteral("data"), QVariant()},
                  {QStringLiteral("error"), QStringLiteral("Server non disponibile")},
                  {QStringLiteral("errorCode"), QStringLiteral("unavailable")}});
    // The step returns normally, so esitoDaMappaCF alone decides the outcome, and it has to look
    // inside the QVariant to find the ResultMap.
    const QVariant ricevuto = QCoro::waitFor(DiarioAzioni::registra<QVariant>(
        QStringLiteral("incapsulata"),
        [risultato]() -> QCoro::Task<QVariant> { co_return risultato; }, {},
        [](const QVariant &r) { return esitoDaMappaCF(r); }));
    // The judging function only reads the result; the caller gets the failed map with its content
    // intact.
    EXPECT_EQ(ricevuto.value<ResultMap>(), risultato.value<ResultMap>());
    const QList<VoceDiario> voci = DiarioAzioni::vociSalvate();
    ASSERT_EQ(voci.size(), 1);
    EXPECT_EQ(voci[0].esito(), QStringLiteral("fallita"));
    EXPECT_EQ(voci[0].errore(), QStringLiteral("unavailable: Server non disponibile"));
}

// When the store is full, a new entry pushes out the oldest one.
TEST_F(DiarioTest, AlPiuDuecentoVoci) {
    QList<VoceDiario> piene;
    for (int i = 0; i < 200; ++i)
        piene << voce(QStringLiteral("v%1").arg(i), QStringLiteral("riuscita"),
                      QStringLiteral("altro"), QStringLiteral("A"), orologio.now());
    // Written straight to the preferences, past the journal. The entries belong to another user
    // and nobody is signed in, so no upload can change the count.
    preferenze->setValue(kChiave, codificaVoci(piene));
    QCoro::waitFor(DiarioAzioni::registra<int>(QStringLiteral("nuova"),
                                               []() -> QCoro::Task<int> { co_return 1; }));
    const QList<VoceDiario> voci = DiarioAzioni::vociSalvate();
    ASSERT_EQ(voci.size(), 200);
    // v0 made room: 200 planted entries plus one new would be 201.
    EXPECT_EQ(voci.first().id(), QStringLiteral("v1"));
    EXPECT_EQ(voci.last().azione(), QStringLiteral("nuova"));
    // The closing still finds its entry after the trim.
    EXPECT_EQ(voci.last().esito(), QStringLiteral("riuscita"));
}

TEST_F(DiarioTest, StoreIllegibileVieneSostituito) {
    // Text that does not parse counts as an empty journal, and the next write replaces it.
    preferenze->setValue(kChiave, QStringLiteral("{rotto"));
    QCoro::waitFor(DiarioAzioni::registra<int>(QStringLiteral("x"),
                                               []() -> QCoro::Task<int> { co_return 1; }));
    // value() gives an optional; the dereference relies on the key having been set just above.
    const QJsonDocument doc = QJsonDocument::fromJson(preferenze->value(kChiave)->toUtf8());
    ASSERT_TRUE(doc.isArray());
    EXPECT_EQ(doc.array().size(), 1);
}

TEST_F(DiarioTest, CaricamentoFallitoRiprovaConCalendario) {
    firma(QStringLiteral("u1"));
    // Kept so that the connection can be given back later in the test.
    const std::shared_ptr<db::Database> db = database;
    setFirestore(nullptr); // no network: every upload fails with "unavailable"
    QCoro::waitFor(DiarioAzioni::registra<int>(QStringLiteral("x"),
                                               []() -> QCoro::Task<int> { co_return 1; }));
    lascia();
    // The upload tried right after closing has already failed once, and that failure set the first
    // retry.
    EXPECT_EQ(DiarioAzioni::fallimentiConsecutivi(), 1);
    EXPECT_TRUE(DiarioAzioni::riprovaProgrammata());

    // The waits before the next attempts: 1, 2, 4, 8, 10, 10 minutes.
    const int attese[] = {1, 2, 4, 8, 10, 10};
    // Round i begins with i + 1 failures. For i = 2 the wait is 4 minutes: at 3:59 the count is
    // still 3, and the last second makes it 4. Each lascia lets an upload started by the timer run
    // to its failure.
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        orologio.advance(std::chrono::minutes(attese[i]) - 1s);
        lascia();
        EXPECT_EQ(DiarioAzioni::fallimentiConsecutivi(), i + 1);
        orologio.advance(1s);
        lascia();
        EXPECT_EQ(DiarioAzioni::fallimentiConsecutivi(), i + 2);
    }

    // Back online: the next retry uploads and the count starts over.
    setFirestore(db);
    // The seventh failure also waits the 10-minute ceiling, so this reaches the pending retry.
    orologio.advance(10min);
    // An entry is removed only after its upload, so an empty store shows that the retry got
    // through.
    ASSERT_TRUE(QTest::qWaitFor([] { return DiarioAzioni::vociSalvate().isEmpty(); }, 5000));
    EXPECT_EQ(DiarioAzioni::fallimentiConsecutivi(), 0);
    EXPECT_FALSE(DiarioAzioni::riprovaProgrammata());
    EXPECT_EQ(caricati().size(), 1);

    // A new failure waits 1 minute again.
    setFirestore(nullptr);
    QCoro::waitFor(DiarioAzioni::registra<int>(QStringLiteral("y"),
                                               []() -> QCoro::Task<int> { co_return 1; }));
    lascia();
    EXPECT_EQ(DiarioAzioni::fallimentiConsecutivi(), 1);
    setFirestore(db);
    // One minute is enough only because the success reset the schedule; otherwise the wait would
    // still be 10 minutes.
    orologio.advance(1min);
    ASSERT_TRUE(QTest::qWaitFor([] { return DiarioAzioni::vociSalvate().isEmpty(); }, 5000));
}

TEST_F(DiarioTest, VoceInterrottaDaUnRiavvioVieneCaricataAlProssimoAccesso) {
    // A run of the application ended during a step: its entry stayed "in_corso".
    firma(QStringLiteral("u1"));
    // Adding a new entry without ever closing it leaves the store as a program that stopped in the
    // middle of a step would.
    const VoceDiario interrotta = DiarioAzioni::nuovaVoce(QStringLiteral("richiesta_ferie"), {});
    ASSERT_TRUE(QCoro::waitFor(DiarioAzioni::aggiungi(interrotta)).ok());
    // An in_corso entry is never sent.
    QCoro::waitFor(DiarioAzioni::sincronizza());
    EXPECT_TRUE(caricati().isEmpty());
    // Exactly 90 days old, so it must be dropped at the next start and not uploaded, although it
    // is closed and belongs to u1.
    const VoceDiario vecchia =
        voce(QStringLiteral("vecchia"), QStringLiteral("riuscita"), QStringLiteral("u1"),
             QStringLiteral("Alfa"), orologio.now().addDays(-90));
    const VoceDiario altrui = voce(QStringLiteral("altrui"), QStringLiteral("riuscita"),
                                   QStringLiteral("u2"), QStringLiteral("Alfa"), orologio.now());
    ASSERT_TRUE(QCoro::waitFor(DiarioAzioni::aggiungi(vecchia)).ok());
    ASSERT_TRUE(QCoro::waitFor(DiarioAzioni::aggiungi(altrui)).ok());

    // The next start: memory state is new, the store stays.
    DiarioAzioni::reimposta();
    // Signing out first makes the sign-in below a change of user, which is what the stream
    // reports.
    notificaRecordUtente(std::nullopt);
    QStringList avvii;
    // Records each uid the stream passes on; the last check of the test reads this list.
    core::Subscription radice =
        diarioAzioniUserStream().subscribe([&](const QString &uid) { avvii << uid; });
    firma(QStringLiteral("u1"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return caricati().size() == 1; }, 5000));
    // Leaves time for a further upload that should not happen; it would show in the checks below.
    lascia();

    // The entry's id is the document's id, which is why it is not repeated among the fields. An
    // empty error is left out as well.
    const db::Map doc = caricati().value(interrotta.id());
    EXPECT_EQ(doc.value(QStringLiteral("esito")).toString(), QStringLiteral("interrotta"));
    EXPECT_EQ(doc.value(QStringLiteral("azione")).toString(), QStringLiteral("richiesta_ferie"));
    EXPECT_FALSE(doc.contains(QStringLiteral("errore")));
    EXPECT_FALSE(doc.contains(QStringLiteral("id")));
    EXPECT_EQ(doc.value(QStringLiteral("uid")).toString(), QStringLiteral("u1"));
    EXPECT_EQ(doc.value(QStringLiteral("idUtente")).toString(), QStringLiteral("42"));
    EXPECT_EQ(doc.value(QStringLiteral("azienda")).toString(), QStringLiteral("Alfa"));
    EXPECT_EQ(doc.value(QStringLiteral("piattaforma")).toString(), QStringLiteral("linux"));
    // The clock has stood still since the entry was made, so the expiry is exactly 90 days from
    // now().
    EXPECT_EQ(doc.value(QStringLiteral("scadeIl")).toDateTime(), orologio.now().addSecs(7776000));
    EXPECT_EQ(doc.value(QStringLiteral("timestampTentativo")).toDateTime(), orologio.now());
    EXPECT_TRUE(doc.value(QStringLiteral("timestampRisalita")).toDateTime().isValid());

    // The 90-day-old entry was dropped, the other account's entry stays.
    QStringList rimaste;
    for (const VoceDiario &v : DiarioAzioni::vociSalvate())
        rimaste << v.id();
    EXPECT_EQ(rimaste, QStringList{QStringLiteral("altrui")});

    // The same user's record again tidies nothing; another user and back does.
    firma(QStringLiteral("u1"));
    firma(QStringLiteral("u2"));
    firma(QStringLiteral("u1"));
    lascia();
    EXPECT_EQ(avvii, (QStringList{"u1", "u2", "u1"}));
}

QCoro::Task<core::Status> passoLento(prefs::MemoryPreferences *p, QStringList *registro) {
    registro->append(QStringLiteral("inizio lento"));
    // Reads before the wait and writes after it, so a step that ran in between would have its
    // change overwritten.
    const QString prima = p->value(QStringLiteral("k")).value_or(QString());
    co_await core::delay(8s);
    p->setValue(QStringLiteral("k"), prima + QLatin1Char('A'));
    registro->append(QStringLiteral("fine lento"));
    co_return core::Status();
}

QCoro::Task<core::Status> passoRapido(prefs::MemoryPreferences *p, QStringList *registro) {
    registro->append(QStringLiteral("rapido"));
    p->setValue(QStringLiteral("k"),
                p->value(QStringLiteral("k")).value_or(QString()) + QLatin1Char('B'));
    co_return core::Status();
}

// The time limit ends the caller's wait, not the step: the queue must stay held until the late
// step is really over.
TEST_F(DiarioTest, UnPassoInRitardoNonSiSovrapponeAlSuccessivo) {
    QStringList registro;
    prefs::MemoryPreferences *p = preferenze.get();
    QCoro::Task<core::Status> lento =
        DiarioAzioni::inCoda([p, &registro] { return passoLento(p, &registro); });
    // Queued behind the slow step; its 5 s include the time spent waiting for its turn.
    QCoro::Task<core::Status> rapido =
        DiarioAzioni::inCoda([p, &registro] { return passoRapido(p, &registro); });
    // The callers stop waiting after 5 s...
    orologio.advance(5s);
    ASSERT_TRUE(lento.isReady());
    ASSERT_TRUE(rapido.isReady());
    EXPECT_EQ(QCoro::waitFor(std::move(lento)).errorCode(), QStringLiteral("deadline-exceeded"));
    EXPECT_EQ(QCoro::waitFor(std::move(rapido)).errorCode(), QStringLiteral("deadline-exceeded"));
    // ...but the next step has not started while the late one runs: no update is lost.
    EXPECT_EQ(registro, QStringList{QStringLiteral("inizio lento")});
    // 5 s + 3 s reach the slow step's 8 s; it finishes and the quick one follows at once.
    orologio.advance(3s);
    EXPECT_EQ(registro, (QStringList{"inizio lento", "fine lento", "rapido"}));
    // Had they overlapped, the slow step would have written "A" over the "B", from the empty value
    // it read at the start.
    EXPECT_EQ(p->value(QStringLiteral("k")), QStringLiteral("AB"));
}

// How an action's wait ended, for a test.
QCoro::Task<QString> comeFinita(QCoro::Task<int> azione) {
    try {
        // Other kinds of exception are not turned into text; they go on to whoever awaits this
        // task.
        co_return QString::number(co_await std::move(azione));
    } catch (const core::Cancelled &) {
        co_return QStringLiteral("annullata");
    }
}

// A queued step that holds the queue, on no clock, until the test opens it.
struct CancelloDiario {
    // Room for a single waiter: a second one would overwrite the handle and the first would never
    // resume.
    std::coroutine_handle<> attesa;
    bool aperto = false;
    // Awaited through a pointer: a task copies what it awaits.
    struct Attesa {
        CancelloDiario *cancello;
        bool await_ready() const noexcept { return cancello->aperto; }
        void await_suspend(std::coroutine_handle<> h) noexcept { cancello->attesa = h; }
        void await_resume() const noexcept {}
    };
    void apri() {
        // Set before resuming, so a step that reaches the gate later passes without stopping. The
        // handle is cleared before the call, so that a second apri does not resume a coroutine
        // that has already gone on.
        aperto = true;
        if (attesa)
            std::exchange(attesa, {}).resume();
    }
};

QCoro::Task<core::Status> passoBloccato(CancelloDiario *cancello) {
    co_await CancelloDiario::Attesa{cancello};
    co_return core::Status();
}

// The clock bounding a queued store step goes away while the step waits:
// the action unwinds there, neither its server step nor an upload runs.
TEST_F(DiarioTest, UnaAttesaAnnullataNonEseguePassoNeCaricamento) {
    // A signed-in user with a closed entry in the store means an upload run would have something
    // to send, which gives the later check for no uploads its meaning.
    firma(QStringLiteral("u1"));
    for (const bool allaChiusura : {false, true}) {
        SCOPED_TRACE(allaChiusura ? "closing the entry" : "storing the entry");
        // A closed entry an upload run would send.
        ASSERT_TRUE(QCoro::waitFor(DiarioAzioni::aggiungi(voce(
                                       allaChiusura ? QStringLiteral("v1") : QStringLiteral("v0"),
                                       QStringLiteral("riuscita"), QStringLiteral("u1"),
                                       QStringLiteral("Alfa"), orologio.now())))
                        .ok());
        // Declared before the task that waits on it, because that task's frame keeps a pointer to
        // the gate.
        CancelloDiario cancello;
        std::optional<QCoro::Task<core::Status>> bloccato;
        bool eseguito = false;
        std::optional<QCoro::Task<QString>> finita;
        {
            // The end of this block destroys the clock, and that is the event under test: waits
            // bound to it are cancelled.
            core::ScopedClock breve;
            // Storing: the queue is held before the action starts; closing: by
            // the action's own step.
            if (!allaChiusura)
                bloccato = DiarioAzioni::inCoda([&cancello] { return passoBloccato(&cancello); });
            // In the closing round the step itself blocks the queue just before returning, so the
            // entry was stored freely and only its closing has to wait.
            const auto passo = [&eseguito, &bloccato, &cancello,
                                allaChiusura]() -> QCoro::Task<int> {
                eseguito = true;
                if (allaChiusura)
                    bloccato =
                        DiarioAzioni::inCoda([&cancello] { return passoBloccato(&cancello); });
                co_return 1;
            };
            finita = comeFinita(DiarioAzioni::registra<int>(QStringLiteral("annullata"), passo));
            // The action is stuck behind the held step, as the test needs before the clock goes
            // away.
            EXPECT_FALSE(finita->isReady());
        }
        // No event loop ran in between: the clock's end alone unwound the action.
        ASSERT_TRUE(finita->isReady());
        EXPECT_EQ(QCoro::waitFor(std::move(*finita)), QStringLiteral("annullata"));
        // Cancelled while storing, the step must not have run; cancelled while closing, it already
        // had.
        EXPECT_EQ(eseguito, allaChiusura);
        // The held step's own caller may have waited on the same clock.
        cancello.apri();
        lascia();
        EXPECT_TRUE(caricati().isEmpty());
        // What the queue held still ran in order.
        QStringList attesi = {QStringLiteral("prova=riuscita"),
                              QStringLiteral("annullata=in_corso")};
        // The cancelled caller did not take its store step out of the queue: once the gate opens
        // the step is carried out, so the first round leaves the entry open and the second leaves
        // it closed.
        if (allaChiusura)
            attesi.last() = QStringLiteral("annullata=riuscita");
        // Only the last two, because the second round still finds the entries of the first in the
        // store.
        EXPECT_EQ(esiti().mid(esiti().size() - 2), attesi);
    }
}

TEST_F(DiarioTest, ScrittureRifiutateScartanoOLascianoLaVoce) {
    firma(QStringLiteral("u1"));
    auto finto = std::make_shared<DatabaseFinto>();
    // The answer depends on the document id, which is the entry's id, so each entry meets its own
    // fate in a single run.
    finto->esitoScrittura = [](const db::WriteBatch &batch) {
        const QString id = batch.writes().first().reference.id();
        if (id == QStringLiteral("rifiutata"))
            return core::Status::failure(QStringLiteral("failed-precondition"));
        if (id == QStringLiteral("negata"))
            return core::Status::failure(QStringLiteral("permission-denied"));
        return core::Status();
    };
    setFirestore(finto);
    for (const char *id : {"rifiutata", "negata", "buona"})
        ASSERT_TRUE(
            QCoro::waitFor(DiarioAzioni::aggiungi(
                               voce(QString::fromLatin1(id), QStringLiteral("fallita"),
                                    QStringLiteral("u1"), QStringLiteral("Alfa"), orologio.now())))
                .ok());
    QCoro::waitFor(DiarioAzioni::sincronizza());
    // One write per entry, so a refused one does not hold back the others.
    EXPECT_EQ(finto->scritture.size(), 3);
    QStringList rimaste;
    for (const VoceDiario &v : DiarioAzioni::vociSalvate())
        rimaste << v.id();
    // A failed precondition discards the entry, as a success does, while a denied permission keeps
    // it on the device.
    EXPECT_EQ(rimaste, QStringList{QStringLiteral("negata")});
    // Neither refusal counts as a failure of the connection: no retry is set and the count stays
    // at zero, unlike with "unavailable".
    EXPECT_FALSE(DiarioAzioni::riprovaProgrammata());
    EXPECT_EQ(DiarioAzioni::fallimentiConsecutivi(), 0);
    setFirestore(database);
}

TEST_F(DiarioTest, AzioneTipizzataPassaPerIlDiario) {
    firma(QStringLiteral("u1"));
    // From here the typed actions go through the journal; TearDown removes the hook again.
    installDiarioAzioni(preferenze);
    auto fake = std::make_shared<functions::FakeFunctionsClient>();
    setFunctionsClient(fake);
    fake->answer(QStringLiteral("processaRichiestaFerie"),
                 functions::CallResult::failure(QStringLiteral("internal"),
                                                QStringLiteral("Server non disponibile")));
    // The failed call comes back as a map and not as an exception, so the journal must read the
    // outcome from the result.
    const ResultMap esito = QCoro::waitFor(chiamaProcessaRichiestaFerie(
        QStringLiteral("42"), QStringLiteral("a@b.it"), QStringLiteral("Ada"),
        QStringLiteral("Alfa"), QStringLiteral("2026-02-01"), QStringLiteral("2026-02-03"),
        QString(), QStringLiteral("capo@b.it")));
    EXPECT_FALSE(esito.isSuccess());
    // Journalling must not repeat the call to the server.
    ASSERT_EQ(fake->callsTo(QStringLiteral("processaRichiestaFerie")).size(), 1);
    lascia();
    // Uploaded at once after closing, then removed from the device.
    const QMap<QString, db::Map> docs = caricati();
    ASSERT_EQ(docs.size(), 1);
    const db::Map doc = docs.first();
    EXPECT_EQ(doc.value(QStringLiteral("azione")).toString(), QStringLiteral("richiesta_ferie"));
    EXPECT_EQ(doc.value(QStringLiteral("esito")).toString(), QStringLiteral("fallita"));
    // Only the code at the start is checked; the wording after it is left open, and the stream
    // prints the whole text if the check fails.
    EXPECT_TRUE(
        doc.value(QStringLiteral("errore")).toString().startsWith(QStringLiteral("internal: ")))
        << doc.value(QStringLiteral("errore")).toString().toStdString();
    EXPECT_TRUE(DiarioAzioni::vociSalvate().isEmpty());
}

} // namespace
} // namespace orv::test
