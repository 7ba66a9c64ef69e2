// The assistant's proposals on the embedded database: the live list a reviewer
// follows, the save, the upload with its classification, the decisions, and
// the guards' measuring of a batch.

#include "auth/firebase_user_provider.h"
#include "backend/schema/util/firestore_util.h"
#include "components/diario_azioni/diario_azioni.h"
#include "custom_code/actions/action_services.h"
#include "platform/prefs/preferences.h"
#include "platform/storage/file_storage.h"
#include "rspp/archivista/archivista_backend.h"
#include "rspp/archivista/filtra_con_guardie.h"
#include "tests/app/support/pagina_test.h"
#include "tests/platform/files/pdf_di_prova.h"

#include <QFile>
#include <QJsonArray>
#include <QTest>

namespace orv::test {
namespace {

using archivista::StatoCaricamento;

const QString kRaccolta = QStringLiteral("documentiProposti");

// The file storage the program uses, recording what it is asked and refusing
// uploads on request.
class ArchivioRegistrato : public storage::FileStorage {
public:
    // Shares ownership of the wrapped storage, which does the real work for whatever is not
    // refused here.
    explicit ArchivioRegistrato(std::shared_ptr<storage::FileStorage> vero)
        : m_vero(std::move(vero)) {}

    // While set, it is returned by each upload; it is not cleared after use, so a test sets it
    // again for the next case.
    std::optional<core::Error> rifiuto;
    // Path and content type of every upload.
    QList<QPair<QString, QString>> caricati;
    QStringList rimossi;

    QCoro::Task<core::Result<QUrl>> upload(QString path, QByteArray bytes,
                                           QString contentType) override {
        // Recorded before the refusal is checked, so a refused attempt appears in `caricati` too
        // although nothing reaches the wrapped storage.
        caricati.append({path, contentType});
        if (rifiuto)
            co_return *rifiuto;
        QCoro::Task<core::Result<QUrl>> invio = m_vero->upload(path, bytes, contentType);
        co_return co_await std::move(invio);
    }
    QCoro::Task<core::Result<QUrl>> downloadUrl(QString path) override {
        return m_vero->downloadUrl(path);
    }
    QCoro::Task<core::Status> remove(QString path) override {
        // Only removals by path are recorded; `removeByUrl` passes through without leaving a trace
        // in `rimossi`.
        rimossi.append(path);
        return m_vero->remove(path);
    }
    QCoro::Task<core::Status> removeByUrl(QUrl url) override { return m_vero->removeByUrl(url); }
    std::optional<QString> pathOf(const QUrl &url) const override { return m_vero->pathOf(url); }

private:
    std::shared_ptr<storage::FileStorage> m_vero;
};

// One listener of a stream of proposal lists: the ids of each list, and the errors.
struct Ascolto {
    QList<QStringList> liste;
    QList<core::StreamError> errori;
    // Declared last and so destroyed first, before the lists that the callbacks append to.
    core::Subscription sub;

    explicit Ascolto(const core::Stream<QList<PropostaDocumento>> &stream) {
        // Both callbacks capture `this`, so the object must stay where it was built for as long as
        // the subscription lives.
        sub = stream.subscribe(
            [this](const QList<PropostaDocumento> &proposte) {
                QStringList ids;
                for (const PropostaDocumento &p : proposte)
                    ids.append(p.id);
                liste.append(ids);
            },
            [this](const core::StreamError &e) { errori.append(e); });
    }
    QStringList ultima() const {
        // The placeholder tells "nothing received yet" from a received list that is empty. Without
        // it, a wait for an empty list would succeed before the stream had answered.
        return liste.isEmpty() ? QStringList{QStringLiteral("<nessuna lista>")} : liste.last();
    }
};

class ArchivistaBackendTest : public PaginaTest {
protected:
    static inline const QString kRita = QStringLiteral("rita@studio.it");

    // The base setup comes first because the recording storage wraps its `m_storage`. The journal
    // is reset and given fresh in-memory preferences, so entries of an earlier test cannot satisfy
    // `voceDiario`. `setFileStorage` then puts the recorder in place of the storage the program
    // would use.
    void SetUp() override {
        PaginaTest::SetUp();
        DiarioAzioni::reimposta();
        DiarioAzioni::impostaPreferenze(std::make_shared<prefs::MemoryPreferences>());
        m_archivio = std::make_shared<ArchivioRegistrato>(m_storage);
        setFileStorage(m_archivio);
    }
    void TearDown() override {
        // The record subscription is dropped while the base fixture still stands; the journal,
        // which is not part of that fixture, is put back afterwards.
        m_record.reset();
        PaginaTest::TearDown();
        DiarioAzioni::impostaPreferenze(nullptr);
        DiarioAzioni::reimposta();
    }

    // Signs Rita in with these users fields; the record is kept live, as the
    // program's root keeps it. Returns her uid.
    QString entra(const QVariantMap &campi) {
        const QString uid = account(kRita, campi);
        const auto accesso =
            esegui(m_auth->signInWithEmailAndPassword(kRita, QString::fromLatin1(kPassword)));
        EXPECT_TRUE(accesso.ok());
        // The callback is empty because only the live subscription matters: the wait below needs
        // `currentUserRecord()` to be filled, and the perimeter tests need later changes of the
        // record to arrive.
        m_record = authenticatedUserStream().subscribe([](const std::optional<UsersRecord> &) {});
        EXPECT_TRUE(QTest::qWaitFor([] { return currentUserRecord().has_value(); }, 5000));
        return uid;
    }

    // An open proposal for `azienda`, uploaded by `caricatoDa`, created
    // `minuti` after 8:00.
    void proposta(const QString &id, const QString &azienda, const QString &caricatoDa, int minuti,
                  const QVariantMap &altri = {}) {
        // The defaults describe an open proposal inside one company. `minuti` must stay within 0
        // and 59, since it is the minute of a `QTime`, and it decides the place in the lists the
        // tests expect, which run from the newest to the oldest.
        QVariantMap campi{
            {QStringLiteral("stato"), QStringLiteral("daRivedere")},
            {QStringLiteral("azienda"), azienda},
            {QStringLiteral("aziende"), QStringList{azienda}},
            {QStringLiteral("caricatoDa"), caricatoDa},
            {QStringLiteral("nomeFile"), id + QStringLiteral(".pdf")},
            {QStringLiteral("creatoIl"), QDateTime(QDate(2026, 1, 15), QTime(8, minuti), Qt::UTC)},
            {QStringLiteral("proposta"),
             QVariantMap{{QStringLiteral("titolo"), QStringLiteral("Titolo ") + id}}}};
        // An invalid value leaves the key out.
        for (auto it = altri.begin(); it != altri.end(); ++it) {
            // This is how a test builds a record without a default field: {"stato", QVariant()}
            // removes `stato`, which differs from storing an empty value.
            if (it.value().isValid())
                campi.insert(it.key(), it.value());
            else
                campi.remove(it.key());
        }
        scrivi(kRaccolta + QLatin1Char('/') + id, campi);
    }

    template <typename F> bool attendi(F condizione) {
        return QTest::qWaitFor(
            [&] {
                // Pending work is run before each check, so the condition sees the state after it.
                // False means that 5 seconds of real time went by; the fixture's `m_clock` plays
                // no part in this limit.
                settle();
                return condizione();
            },
            5000);
    }

    // The finished journal entry of `azione`: on the device or already uploaded.
    QVariantMap voceDiario(const QString &azione) {
        // Both places are searched at each poll, since an entry may be uploaded between one poll
        // and the next. The uploaded entries are read second and replace a local match; among
        // several matches in one place the last one read is kept. After a timeout the map is
        // empty, so the caller's comparison of the outcome fails.
        QVariantMap trovata;
        attendi([&] {
            for (const VoceDiario &v : DiarioAzioni::vociSalvate()) {
                if (v.azione() == azione && v.finalizzata())
                    trovata = {{QStringLiteral("esito"), v.esito()},
                               {QStringLiteral("dettagli"), v.dettagli()}};
            }
            const auto caricate = esegui(
                m_db->get(db::CollectionReference(QStringLiteral("diagnosticaAzioni")).query()));
            for (const db::DocumentSnapshot &d : caricate.value().docs) {
                const QVariantMap dati = mapFromFirestore(d.data());
                if (dati.value(QStringLiteral("azione")) == azione)
                    trovata = {
                        {QStringLiteral("esito"), dati.value(QStringLiteral("esito"))},
                        {QStringLiteral("dettagli"), dati.value(QStringLiteral("dettagli"))}};
            }
            return !trovata.isEmpty();
        });
        return trovata;
    }

    bool fileSalvato(const QString &percorso) const {
        // Looks on disk through the base storage's folder, not through the recorder, so it
        // confirms what really exists rather than what was requested.
        const core::Result<QString> file = m_storage->folder().resolve(percorso);
        return file.ok() && QFile::exists(file.value());
    }

    // Kept beside the copy given to `setFileStorage`, so that tests can set a refusal and read the
    // recorded paths.
    std::shared_ptr<ArchivioRegistrato> m_archivio;
    core::Subscription m_record;
};

QStringList aziende(int quante) {
    QStringList out;
    for (int i = 1; i <= quante; ++i)
        out.append(QStringLiteral("A%1").arg(i, 2, 10, QLatin1Char('0')));
    return out;
}

// ------------------------------------------------------------ the live list

TEST_F(ArchivistaBackendTest, UnPerimetroDi23AziendeApreQuattroQueryEUnisceIRisultati) {
    // The 23 companies are spread over three blocks, one query each; the query on the user's own
    // uploads makes four.
    const QString uid = entra(
        {{QStringLiteral("isRspp"), true}, {QStringLiteral("aziendeGestiteRspp"), aziende(23)}});
    // Zeta is outside the perimeter, so this proposal can be found only through its uploader.
    proposta(QStringLiteral("propria"), QStringLiteral("Zeta"), uid, 1);
    proposta(QStringLiteral("blocco1"), QStringLiteral("A05"), QStringLiteral("altro"), 2);
    proposta(QStringLiteral("blocco3"), QStringLiteral("A23"), QStringLiteral("altro"), 3);
    // Own upload and in the second block: two queries match it.
    proposta(QStringLiteral("doppia"), QStringLiteral("A15"), uid, 4);
    // Neither the company nor the uploader matches, so it must stay out of the list.
    proposta(QStringLiteral("fuori"), QStringLiteral("Zeta"), QStringLiteral("altro"), 5);
    // Matches both by company and by uploader, yet its closed state keeps it out.
    proposta(QStringLiteral("chiusa"), QStringLiteral("A02"), uid, 6,
             {{QStringLiteral("stato"), QStringLiteral("archiviato")}});
    // A record with no `stato` at all still counts as open. Its minute 0 puts it last.
    proposta(QStringLiteral("senzaStato"), QStringLiteral("A11"), QStringLiteral("altro"), 0,
             {{QStringLiteral("stato"), QVariant()}});

    ascoltiDi(kRaccolta);
    Ascolto lista(archivista::proposteAperte());
    // Creation minutes 4, 3, 2, 1 and 0, so newest first across the merged queries. `doppia`
    // appears once although two queries return it.
    const QStringList attese{QStringLiteral("doppia"), QStringLiteral("blocco3"),
                             QStringLiteral("blocco1"), QStringLiteral("propria"),
                             QStringLiteral("senzaStato")};
    ASSERT_TRUE(attendi([&] { return lista.ultima() == attese; }))
        << lista.ultima().join(", ").toStdString();
    EXPECT_EQ(ascoltiDi(kRaccolta), 4);
    // Nothing partial before every query has answered.
    EXPECT_EQ(lista.liste.size(), 1);

    QList<int> conteggi;
    // Subscribed after the queries were counted, so the 4 above belongs to the list alone. The
    // counter must agree with the list at 5.
    core::Subscription contatore =
        archivista::contatoreDaRivedere().subscribe([&](int n) { conteggi.append(n); });
    ASSERT_TRUE(attendi([&] { return !conteggi.isEmpty() && conteggi.last() == 5; }));

    // The server closes a proposal: it leaves the list and the count.
    unisci(kRaccolta + QStringLiteral("/blocco1"),
           {{QStringLiteral("stato"), QStringLiteral("archiviato")}});
    EXPECT_TRUE(attendi([&] { return lista.ultima().size() == 4 && conteggi.last() == 4; }));
    EXPECT_FALSE(lista.ultima().contains(QStringLiteral("blocco1")));
    EXPECT_TRUE(lista.errori.isEmpty());
}

TEST_F(ArchivistaBackendTest, LAmministratoreVedeTutteLeProposteConUnaQuery) {
    // The spaces around the value and its capital letter are part of the case: the role has to be
    // recognised all the same. No managed companies are given, so the proposals of Acme and Beta
    // are visible through the role alone.
    entra({{QStringLiteral("livelloGestione"), QStringLiteral(" Amministratore ")}});
    proposta(QStringLiteral("a"), QStringLiteral("Acme"), QStringLiteral("x"), 1);
    proposta(QStringLiteral("b"), QStringLiteral("Beta"), QStringLiteral("y"), 2);
    // `nonArchiviabile` still awaits a decision and is listed, unlike `scartato` below.
    proposta(QStringLiteral("c"), QStringLiteral("Beta"), QStringLiteral("y"), 3,
             {{QStringLiteral("stato"), QStringLiteral("nonArchiviabile")}});
    proposta(QStringLiteral("d"), QStringLiteral("Beta"), QStringLiteral("y"), 4,
             {{QStringLiteral("stato"), QStringLiteral("scartato")}});

    ascoltiDi(kRaccolta);
    Ascolto lista(archivista::proposteAperte());
    EXPECT_TRUE(attendi([&] {
        return lista.ultima() ==
               QStringList{QStringLiteral("c"), QStringLiteral("b"), QStringLiteral("a")};
    })) << lista.ultima().join(", ").toStdString();
    // One query is enough because no perimeter has to be split into blocks.
    EXPECT_EQ(ascoltiDi(kRaccolta), 1);
}

TEST_F(ArchivistaBackendTest, UnNuovoRecordSostituisceLeQuery) {
    // An empty perimeter: only the own uploads.
    const QString uid = entra({{QStringLiteral("isRspp"), true}});
    proposta(QStringLiteral("mia"), QStringLiteral("Acme"), uid, 1);
    // Outside the perimeter for now; it becomes visible when Beta is added to the record below.
    proposta(QStringLiteral("beta"), QStringLiteral("Beta"), QStringLiteral("altro"), 2);

    ascoltiDi(kRaccolta);
    Ascolto lista(archivista::proposteAperte());
    ASSERT_TRUE(attendi([&] { return lista.ultima() == QStringList{QStringLiteral("mia")}; }));
    EXPECT_EQ(ascoltiDi(kRaccolta), 1);

    // The change goes through the user's stored record, not through a new sign-in, so the existing
    // subscription has to pick it up by itself.
    unisci(QStringLiteral("users/") + uid,
           {{QStringLiteral("aziendeGestiteRspp"), QStringList{QStringLiteral("Beta")}}});
    EXPECT_TRUE(attendi([&] {
        return lista.ultima() == QStringList{QStringLiteral("beta"), QStringLiteral("mia")};
    })) << lista.ultima().join(", ").toStdString();
    // The count is cumulative: one query for the empty perimeter, then two for the new one (own
    // uploads and the block with Beta), 1 + 2 = 3.
    EXPECT_EQ(ascoltiDi(kRaccolta), 3);

    // A record whose perimeter did not change keeps the queries.
    unisci(QStringLiteral("users/") + uid, {{QStringLiteral("phone_number"), QStringLiteral("1")}});
    // Waits until the new record has really arrived, then settles once more. Checking the count
    // earlier would pass even if the change were about to reopen the queries.
    attendi([] { return currentUserRecord()->phoneNumber() == QLatin1String("1"); });
    settle();
    EXPECT_EQ(ascoltiDi(kRaccolta), 3);
}

TEST_F(ArchivistaBackendTest, SenzaRecordUnaListaVuota) {
    // An open proposal exists, so the empty list below comes from the missing user and not from an
    // empty collection.
    proposta(QStringLiteral("a"), QStringLiteral("Acme"), QStringLiteral("x"), 1);
    ascoltiDi(kRaccolta);
    Ascolto lista(archivista::proposteAperte());
    QTest::qWait(200); // a while for anything late
    settle();
    // The expected value has one element, itself an empty list: the stream must emit exactly once.
    // Emitting nothing would leave a subscriber waiting, and the 0 below shows that the answer
    // needs no query.
    EXPECT_EQ(lista.liste, QList<QStringList>{QStringList()});
    EXPECT_EQ(ascoltiDi(kRaccolta), 0);
}

TEST_F(ArchivistaBackendTest, UnaQueryRifiutataDaLErroreAlloStream) {
    entra({{QStringLiteral("isRspp"), true},
           {QStringLiteral("aziendeGestiteRspp"), QStringList{QStringLiteral("Acme")}}});
    // Set before subscribing, because the failure has to meet the queries as they are opened.
    falliscanoAscolti(QStringLiteral("permission-denied"));
    Ascolto lista(archivista::proposteAperte());
    ASSERT_TRUE(attendi([&] { return !lista.errori.isEmpty(); }));
    EXPECT_EQ(lista.errori.first().code, QStringLiteral("permission-denied"));
    // The error must not come with an empty list, which would read as "nothing to review".
    EXPECT_TRUE(lista.liste.isEmpty());
}

// ------------------------------------------------------------------- save

TEST_F(ArchivistaBackendTest, SalvaPropostaScriveSoloLaPropostaELOra) {
    // `hash` is an extra field that the save knows nothing about; it is there to show that
    // unrelated fields survive.
    proposta(QStringLiteral("p1"), QStringLiteral("Acme"), QStringLiteral("x"), 1,
             {{QStringLiteral("hash"), QStringLiteral("abc")}});
    const QVariantMap prima = leggi(kRaccolta + QStringLiteral("/p1"));
    PropostaSibe nuova;
    nuova.azienda = QStringLiteral("Acme");
    nuova.titolo = QStringLiteral("DVR 2026");
    nuova.confidenza = 0.5;

    const core::Status salvato = esegui(archivista::salvaProposta(QStringLiteral("p1"), nuova));
    ASSERT_TRUE(salvato.ok()) << salvato.error().message.toStdString();
    QVariantMap dopo = leggi(kRaccolta + QStringLiteral("/p1"));
    EXPECT_EQ(dopo.value(QStringLiteral("aggiornatoIl")).metaType(),
              QMetaType::fromType<QDateTime>());
    // The expected map goes through `mapFromFirestore` so that both sides hold the same value
    // types. The stored proposal must equal the new one as a whole, not just in the three fields
    // set above.
    EXPECT_EQ(dopo.value(QStringLiteral("proposta")), mapFromFirestore(nuova.aMappa()));
    // Eleven keys although three fields were set: the unset ones are written as well.
    EXPECT_EQ(dopo.value(QStringLiteral("proposta")).toMap().size(), 11);
    // With the two fields that may change taken out of both maps, the remainder must be identical,
    // `stato`, `creatoIl` and `hash` included. `prima` has no `aggiornatoIl`, so only `proposta`
    // is removed there.
    dopo.remove(QStringLiteral("aggiornatoIl"));
    dopo.remove(QStringLiteral("proposta"));
    QVariantMap resto = prima;
    resto.remove(QStringLiteral("proposta"));
    EXPECT_EQ(dopo, resto);

    // Switched on only now, since the seeding and the first save also write. The code of the
    // failure must reach the caller unchanged.
    falliscanoScritture(QStringLiteral("permission-denied"));
    const core::Status rifiutato = esegui(archivista::salvaProposta(QStringLiteral("p1"), nuova));
    ASSERT_FALSE(rifiutato.ok());
    EXPECT_EQ(rifiutato.error().code, QStringLiteral("permission-denied"));
}

// ---------------------------------------------------- upload and classify

struct Caricamento {
    // Empty until the upload and classification have ended, so it also serves as the "finished"
    // flag of the waits.
    std::optional<archivista::EsitoClassifica> esito;
    QList<StatoCaricamento> stati;
};

// The coroutine holds the lists, bytes and name by value, but `c` only as a pointer: the
// `Caricamento` must outlive the run. The tests declare it before the task and wait for `esito`.
// As `esito` is assigned last, every state reported during the run is already in `stati` when it
// appears.
QCoro::Task<> avviaCaricamento(Caricamento *c, QStringList aziende, QByteArray byte, QString nome) {
    std::function<void(StatoCaricamento)> onStato = [c](StatoCaricamento s) { c->stati.append(s); };
    QCoro::Task<archivista::EsitoClassifica> carica =
        archivista::caricaEClassifica(aziende, byte, nome, onStato);
    c->esito = co_await std::move(carica);
}

TEST_F(ArchivistaBackendTest, CaricaEClassificaUnFile) {
    rispondi(QStringLiteral("classificaDocumenti"), [](const QJsonObject &) {
        return successo(QJsonObject{{QStringLiteral("propostaId"), QStringLiteral("p9")},
                                    {QStringLiteral("stato"), QStringLiteral("daRivedere")}});
    });
    // The expected path contains the fixture's clock, which the test does not advance between here
    // and the upload, so the number can be computed beforehand.
    const QString millis = QString::number(m_clock.now().toMSecsSinceEpoch());
    // The first company names the folder even though two are passed. In the file name `#` becomes
    // `_` while the space stays: "verbale #3.pdf" is stored as "verbale _3.pdf".
    const QString percorso =
        QStringLiteral("rspp/Acme/") + millis + QStringLiteral("_verbale _3.pdf");

    Caricamento c;
    QCoro::Task<> corsa = avviaCaricamento(&c, {QStringLiteral("Acme"), QStringLiteral("Beta")},
                                           "%PDF-1.4 dati", QStringLiteral("verbale #3.pdf"));
    ASSERT_TRUE(attendi([&] { return c.esito.has_value(); }));

    // The whole sequence is compared, so a repeated, missing or swapped state fails too.
    EXPECT_EQ(c.stati,
              (QList<StatoCaricamento>{StatoCaricamento::inCoda, StatoCaricamento::inLettura,
                                       StatoCaricamento::pronto}));
    EXPECT_EQ(c.esito->propostaId, QStringLiteral("p9"));
    EXPECT_EQ(c.esito->stato, QStringLiteral("daRivedere"));
    EXPECT_EQ(c.esito->errore, std::nullopt);
    ASSERT_EQ(m_archivio->caricati.size(), 1);
    EXPECT_EQ(m_archivio->caricati.first(),
              (QPair<QString, QString>{percorso, QStringLiteral("application/pdf")}));
    EXPECT_TRUE(fileSalvato(percorso));

    const QList<Chiamata> chiamate = this->chiamate(QStringLiteral("classificaDocumenti"));
    ASSERT_EQ(chiamate.size(), 1);
    // The classification gets all the companies and the original file name with its `#`; only the
    // storage path carries the altered one. Comparing the whole object also rejects extra
    // arguments.
    EXPECT_EQ(chiamate.first().args,
              (QJsonObject{{QStringLiteral("aziende"),
                            QJsonArray{QStringLiteral("Acme"), QStringLiteral("Beta")}},
                           {QStringLiteral("percorsoStorage"), percorso},
                           {QStringLiteral("nomeFile"), QStringLiteral("verbale #3.pdf")}}));
    // The same limit that the test of the unanswered call checks to the second.
    EXPECT_EQ(chiamate.first().timeout, std::chrono::seconds(540));

    const QVariantMap voce = voceDiario(QStringLiteral("upload_documento"));
    EXPECT_EQ(voce.value(QStringLiteral("esito")), QStringLiteral("riuscita"));
    // The details are compared as a whole, so a file name or a company added to the journal entry
    // would fail here.
    EXPECT_EQ(voce.value(QStringLiteral("dettagli")).toMap(),
              (QVariantMap{{QStringLiteral("contesto"), QStringLiteral("archivista")}}));
}

TEST_F(ArchivistaBackendTest, UnRifiutoDellArchivioNonArrivaASibe) {
    // The message of the refusal is preferred; when it is empty the code takes its place, so the
    // user is never shown a bare prefix.
    const struct {
        const char *caso;
        core::Error errore;
        const char *testo;
    } casi[] = {
        {"con messaggio",
         {QStringLiteral("unauthorized"), QStringLiteral("permesso negato")},
         "caricamento rifiutato: permesso negato"},
        {"solo codice",
         {QStringLiteral("quota-exceeded"), QString()},
         "caricamento rifiutato: quota-exceeded"},
    };
    for (const auto &caso : casi) {
        m_archivio->rifiuto = caso.errore;
        Caricamento c;
        // The recorder refuses before calling the wrapped storage, so these few bytes need not
        // form a complete image.
        QCoro::Task<> corsa =
            avviaCaricamento(&c, {QStringLiteral("Acme")}, "\x89PNG", QStringLiteral("foto.png"));
        ASSERT_TRUE(attendi([&] { return c.esito.has_value(); })) << caso.caso;
        EXPECT_EQ(c.esito->errore, QString::fromUtf8(caso.testo)) << caso.caso;
        // `inLettura` must not appear: that state belongs to the classification, which is not
        // reached after a refusal.
        EXPECT_EQ(c.stati,
                  (QList<StatoCaricamento>{StatoCaricamento::inCoda, StatoCaricamento::errore}))
            << caso.caso;
        // `last()` is the attempt of this case, since refused uploads accumulate in the recorder
        // from one case to the next.
        EXPECT_EQ(m_archivio->caricati.last().second, QStringLiteral("image/png")) << caso.caso;
    }
    // Checked after the loop, so it covers both refusals.
    EXPECT_TRUE(chiamate(QStringLiteral("classificaDocumenti")).isEmpty());
    EXPECT_EQ(voceDiario(QStringLiteral("upload_documento")).value(QStringLiteral("esito")),
              QStringLiteral("fallita"));
}

TEST_F(ArchivistaBackendTest, SibeCheNonRispondeIn540SecondiLasciaIlMotivoEToglieIlFile) {
    rispondi(QStringLiteral("classificaDocumenti"), [](const QJsonObject &) {
        // The answer would take 600 seconds, longer than the 540 the caller waits, so the time
        // limit is what ends the call.
        return successo(QJsonObject{}, std::chrono::seconds(600));
    });
    Caricamento c;
    QCoro::Task<> corsa =
        avviaCaricamento(&c, {QStringLiteral("Acme")}, "%PDF-1.4", QStringLiteral("lungo.pdf"));
    // By this state the file is stored and the classification has begun. Moving the clock earlier
    // could spend the time before the limit starts to run.
    ASSERT_TRUE(attendi([&] { return c.stati.contains(StatoCaricamento::inLettura); }));
    const QString percorso = m_archivio->caricati.first().first;
    EXPECT_TRUE(fileSalvato(percorso));

    // Pins the limit from both sides: at 539 seconds there is no outcome yet, and one more second,
    // 540 in total, produces it.
    m_clock.advance(std::chrono::seconds(539));
    settle();
    EXPECT_FALSE(c.esito.has_value());
    m_clock.advance(std::chrono::seconds(1));
    ASSERT_TRUE(attendi([&] { return c.esito.has_value(); }));

    EXPECT_EQ(c.esito->errore,
              QStringLiteral("Sibe non ha risposto in tempo: riprova con un file più piccolo"));
    EXPECT_EQ(c.stati.last(), StatoCaricamento::errore);
    // The upload had succeeded, so giving up must also remove the stored file. The request is
    // checked in the recorder and its effect on disk.
    EXPECT_EQ(m_archivio->rimossi, QStringList{percorso});
    EXPECT_FALSE(fileSalvato(percorso));
}

TEST_F(ArchivistaBackendTest, SenzaAziendeNienteCaricamento) {
    Caricamento c;
    QCoro::Task<> corsa = avviaCaricamento(&c, {}, "%PDF-1.4", QStringLiteral("a.pdf"));
    ASSERT_TRUE(attendi([&] { return c.esito.has_value(); }));
    EXPECT_EQ(c.esito->errore, QStringLiteral("Nessuna azienda nell'ambito"));
    // Not even `inCoda` is reported: the check on the companies comes before any state and before
    // the upload.
    EXPECT_TRUE(c.stati.isEmpty());
    EXPECT_TRUE(m_archivio->caricati.isEmpty());
}

// Two codes have a fixed sentence that replaces whatever text came with them, "timeout" and "x"
// here. For the others the error text is used, and the code steps in when the text is empty or
// null.
TEST_F(ArchivistaBackendTest, IlMotivoDiUnaChiamataFallita) {
    const struct {
        const char *caso;
        ResultMap risultato;
        const char *motivo;
    } casi[] = {
        {"tempo scaduto",
         {{QStringLiteral("errorCode"), QStringLiteral("deadline-exceeded")},
          {QStringLiteral("error"), QStringLiteral("timeout")}},
         "Sibe non ha risposto in tempo: riprova con un file più piccolo"},
        {"non autenticato",
         {{QStringLiteral("errorCode"), QStringLiteral("unauthenticated")},
          {QStringLiteral("error"), QStringLiteral("x")}},
         "non autenticato: esci e rientra nell'app"},
        {"il testo dell'errore",
         {{QStringLiteral("errorCode"), QStringLiteral("internal")},
          {QStringLiteral("error"), QStringLiteral("file illeggibile")}},
         "file illeggibile"},
        {"senza testo, il codice",
         {{QStringLiteral("errorCode"), QStringLiteral("internal")},
          {QStringLiteral("error"), QString()}},
         "internal"},
        {"testo nullo, il codice",
         {{QStringLiteral("errorCode"), QStringLiteral("not-found")},
          {QStringLiteral("error"), QVariant()}},
         "not-found"},
    };
    for (const auto &caso : casi)
        EXPECT_EQ(archivista::_motivo(caso.risultato), QString::fromUtf8(caso.motivo)) << caso.caso;
}

// --------------------------------------------------------------- decisions

TEST_F(ArchivistaBackendTest, ChiudiPropostaMandaLaSceltaSoloConfermando) {
    rispondi(QStringLiteral("confermaDocumentoProposto"),
             [](const QJsonObject &) { return successo(QJsonObject{}); });
    PropostaSibe p;
    p.azienda = QStringLiteral("Acme");
    p.categoria = QStringLiteral("DVR");
    // The outer spaces have to be gone from what is sent: "  DVR 2026 " must arrive as "DVR 2026".
    p.titolo = QStringLiteral("  DVR 2026 ");
    p.userId = QString();
    // Unset dates and the empty user id are sent as explicit nulls, whereas the unset
    // `sottocategoria` goes as an empty string. The keys are present in each case, so the function
    // can tell a cleared value from one that was not sent.
    const QJsonObject scelta{{QStringLiteral("azienda"), QStringLiteral("Acme")},
                             {QStringLiteral("categoria"), QStringLiteral("DVR")},
                             {QStringLiteral("sottocategoria"), QString()},
                             {QStringLiteral("titolo"), QStringLiteral("DVR 2026")},
                             {QStringLiteral("dataEmissione"), QJsonValue::Null},
                             {QStringLiteral("dataScadenza"), QJsonValue::Null},
                             {QStringLiteral("userId"), QJsonValue::Null}};
    // `scelta` needs both a confirmation and a proposal. The discard case passes `p` on purpose:
    // the proposal must be ignored there, not sent along.
    const struct {
        const char *caso;
        bool conferma;
        std::optional<PropostaSibe> proposta;
        QJsonObject argomenti;
    } casi[] = {
        {"conferma",
         true,
         p,
         {{QStringLiteral("propostaId"), QStringLiteral("p1")},
          {QStringLiteral("azione"), QStringLiteral("conferma")},
          {QStringLiteral("scelta"), scelta}}},
        {"conferma senza proposta",
         true,
         std::nullopt,
         {{QStringLiteral("propostaId"), QStringLiteral("p1")},
          {QStringLiteral("azione"), QStringLiteral("conferma")}}},
        {"scarto",
         false,
         p,
         {{QStringLiteral("propostaId"), QStringLiteral("p1")},
          {QStringLiteral("azione"), QStringLiteral("scarta")}}},
    };
    for (const auto &caso : casi) {
        // Calls accumulate in the fake functions; clearing them lets each case expect exactly one.
        m_functions->clearCalls();
        const std::optional<QString> motivo =
            esegui(archivista::chiudiProposta(caso.conferma, QStringLiteral("p1"), caso.proposta));
        // No reason means success; a failed call would return the text to show.
        EXPECT_EQ(motivo, std::nullopt) << caso.caso;
        const QList<Chiamata> fatte = chiamate(QStringLiteral("confermaDocumentoProposto"));
        ASSERT_EQ(fatte.size(), 1) << caso.caso;
        EXPECT_EQ(fatte.first().args, caso.argomenti) << caso.caso;
        EXPECT_EQ(fatte.first().timeout, std::chrono::seconds(60)) << caso.caso;
    }
}

TEST_F(ArchivistaBackendTest, ChiudiPropostaRifiutataDaIlMotivo) {
    const struct {
        const char *caso;
        Risposta risposta;
        const char *motivo;
    } casi[] = {
        {"rifiutata",
         fallimento(QStringLiteral("failed-precondition"), QStringLiteral("già chiusa")),
         "già chiusa"},
        {"non autenticato", fallimento(QStringLiteral("unauthenticated")),
         "non autenticato: esci e rientra nell'app"},
        {"oltre 60 secondi", successo(QJsonObject{}, std::chrono::seconds(60)),
         "Sibe non ha risposto in tempo: riprova con un file più piccolo"},
    };
    for (const auto &caso : casi) {
        const Risposta risposta = caso.risposta;
        // The reply is captured by value, so the handler does not depend on this iteration's
        // variable.
        rispondi(QStringLiteral("confermaDocumentoProposto"),
                 [risposta](const QJsonObject &) { return risposta; });
        // Two levels are needed: the outer optional says whether the call has ended, the inner one
        // holds the reason, which is itself empty on success.
        std::optional<std::optional<QString>> motivo;
        // The captures live in the lambda object, not in the coroutine's frame, so `decidi` must
        // stay alive until the run ends. Being a named local that is waited on below, it does.
        auto decidi = [&]() -> QCoro::Task<> {
            QCoro::Task<std::optional<QString>> chiamata =
                archivista::chiudiProposta(false, QStringLiteral("p1"), std::nullopt);
            motivo = co_await std::move(chiamata);
        };
        QCoro::Task<> corsa = decidi();
        // Starts the call and its timer before the clock moves; otherwise the 60 seconds would
        // pass before there was anything to expire. The two immediate failures go through the same
        // steps.
        settle();
        m_clock.advance(std::chrono::seconds(60));
        ASSERT_TRUE(attendi([&] { return motivo.has_value(); })) << caso.caso;
        EXPECT_EQ(*motivo, QString::fromUtf8(caso.motivo)) << caso.caso;
    }
}

// ------------------------------------------------------------ the guards

TEST_F(ArchivistaBackendTest, FiltraConGuardieMisuraIlContenutoENonLeggeIFileTroppoGrandi) {
    const QByteArray png = QByteArray::fromHex("89504E470D0A1A0A0000000D49484452");
    const QByteArray pdf = files::test::withObjectStreams(files::test::qtPdf(31));
    // No bytes but a declared size of 30 × 1048576, which the message shows as 30.0 MB against a
    // maximum of 20.
    FileDaLeggere grande{QStringLiteral("grande.pdf"), QByteArray(), 30 * 1048576};
    const QList<FileDaLeggere> file{
        {QStringLiteral("scansione.pdf"), png}, {QStringLiteral("foto.png"), png},           grande,
        {QStringLiteral("lungo.pdf"), pdf},     {QStringLiteral("vuoto.pdf"), QByteArray()},
    };
    const EsitoFiltro esito =
        esegui(filtraConGuardie(file, ArchivioNoto{}, QHash<QString, QString>{}, true));

    ASSERT_EQ(esito.esiti.size(), 5);
    // `file` keeps the discarded entry too, so outcomes and files share their indexes; only
    // `accettati()` leaves it out.
    EXPECT_EQ(esito.file.size(), 5);
    // Whatever the first bytes look like, and however empty, a file of an
    // accepted kind within the limit is accepted.
    EXPECT_EQ(esito.esiti[0].scarto, std::nullopt);
    EXPECT_EQ(esito.esiti[1].scarto, std::nullopt);
    // The file system's size: the bytes were never read.
    EXPECT_EQ(esito.esiti[2].scarto, QStringLiteral("troppo grande (30.0 MB): il massimo è 20 MB"));
    EXPECT_EQ(esito.esiti[3].scarto, std::nullopt);
    // 31 pages bring a warning, not a rejection: `avviso` and `scarto` are independent, and the
    // file is still among the accepted ones below.
    ASSERT_TRUE(esito.esiti[3].avviso.has_value());
    EXPECT_TRUE(esito.esiti[3].avviso->startsWith(QStringLiteral("documento di 31 pagine")))
        << esito.esiti[3].avviso->toStdString();
    EXPECT_EQ(esito.esiti[4].scarto, std::nullopt);
    QStringList accettati;
    for (const FileDaLeggere &f : esito.accettati())
        accettati.append(f.nome);
    // The accepted files keep the order of the batch: five go in, and without `grande.pdf` four
    // come out.
    EXPECT_EQ(accettati, (QStringList{"scansione.pdf", "foto.png", "lungo.pdf", "vuoto.pdf"}));
}

TEST_F(ArchivistaBackendTest, FiltraConGuardieRiconosceIGemelliDallHash) {
    const QByteArray png = QByteArray::fromHex("89504E470D0A1A0A0000000D49484452");
    ArchivioNoto archivio;
    // The archive already holds this content under "Foto.png", whose capital letter differs from
    // the name in the batch.
    archivio.perHash.insert(hashFile(png), QStringLiteral("Foto.png"));
    const QList<FileDaLeggere> file{{QStringLiteral("foto.png"), png},
                                    {QStringLiteral("altra.png"), png}};
    const EsitoFiltro esito =
        esegui(filtraConGuardie(file, archivio, QHash<QString, QString>{}, true));
    ASSERT_EQ(esito.esiti.size(), 2);
    // Same content and a name that differs only in case: it counts as the same file and is
    // dropped.
    EXPECT_EQ(esito.esiti[0].scarto,
              QStringLiteral("file identico a uno già in archivio: stesso nome e stesso "
                             "contenuto — scartato senza caricarlo"));
    // The same content under another name is not enough to discard it; the file stays accepted and
    // carries a warning.
    EXPECT_EQ(esito.esiti[1].scarto, std::nullopt);
    EXPECT_TRUE(esito.esiti[1].avviso.has_value());
}

} // namespace
} // namespace orv::test
