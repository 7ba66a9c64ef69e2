/*
 * Fills a database file with an invented company, Acme, for the page benchmarks: accounts,
 * employees, worked days, requests, approvals and documents, in the amounts a ScalaDati asks for.
 * seminaAzienda() opens the file, creates the accounts that sign in, then passes one
 * ScrittoreLotti through the seeding functions. That writer groups the documents into batches,
 * keeps the first error and remembers which fields each collection received. Once the last batch
 * is in, it queries those fields to have their indexes built. Values come from loop counters and
 * fixed dates, not from chance or today's date.
 */
#include "bench/pages/dati_azienda.h"

#include "backend/schema/util/firestore_util.h"
#include "platform/auth/embedded_auth_service.h"
#include "platform/core/clock.h"
#include "platform/db/database.h"
#include "platform/db/embedded.h"
#include "tessel_flow/utils/custom_functions.h"
#include "tests/support/fake_keyring.h"
#include "tests/support/run_task.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QStringList>
#include <QTimeZone>
#include <QVariantMap>

#include <memory>
#include <optional>

namespace orv::bench {

// The counts stay at the defaults of ScalaDati; only the name is set here.
ScalaDati scalaPiena() {
    ScalaDati s;
    s.nome = QStringLiteral("3000");
    return s;
}

// With 200 employees gradoDi() gives 2 directors, 40 managers and 158 heads, since grade 1 starts
// at number 243. The three request counts add up to 500 (30 + 200 + 270).
ScalaDati scalaDecimo() {
    ScalaDati s;
    s.nome = QStringLiteral("300");
    s.dipendenti = 200;
    s.dipendentiConGiorni = 10;
    s.giorniScoperti = 100;
    s.richiesteDipendente = 30;
    s.assenzeGiustificate = 200;
    s.altreRichieste = 270;
    s.approvazioniPerTipo = 50;
    s.documenti = 300;
    return s;
}

namespace {

// The year is fixed and the zone is Rome's whatever the machine's own, so each run seeds the same
// moments.
QDateTime romaBanco(int mese, int giorno, int ora = 0, int minuti = 0) {
    return QDateTime(QDate(2026, mese, giorno), QTime(ora, minuti), core::romeTimeZone());
}

QString nomeDi(int i) {
    return QStringLiteral("Nome%1").arg(i);
}
QString cognomeDi(int i) {
    return QStringLiteral("Cognome%1").arg(i);
}
QString emailDi(int i) {
    return QStringLiteral("u%1@acme.it").arg(i);
}

// Array values as the database wants them.
db::Map datiDb(QVariantMap campi) {
    // The map came by value, so the caller's one is left as it was. Only values whose type is
    // exactly QStringList are rebuilt as a QVariantList; a value that already is one, such as
    // `timbrature`, goes through untouched.
    for (auto it = campi.begin(); it != campi.end(); ++it) {
        if (it->metaType() == QMetaType::fromType<QStringList>()) {
            QVariantList lista;
            for (const QString &v : it->toStringList())
                lista << v;
            *it = lista;
        }
    }
    return mapToFirestore(campi);
}

// Writes in batches of 500, as an import job does.
class ScrittoreLotti {
public:
    // The database is borrowed, not owned: it must outlive the writer.
    explicit ScrittoreLotti(db::Database *database)
        : m_db(database)
        , m_lotto(database) {}
    // Queues one document and commits when the batch is full. After a failed commit further writes
    // are dropped, so callers need not check each one: the error comes out of fine().
    void scrivi(const QString &percorso, const QVariantMap &campi) {
        if (!m_esito.ok())
            return;
        // The part before the first slash is the collection: "users/u7" gives "users". The field
        // names gathered under it are what costruisciIndici() goes through later.
        const QString raccolta = percorso.section(QLatin1Char('/'), 0, 0);
        for (auto it = campi.cbegin(); it != campi.cend(); ++it)
            m_campi[raccolta].insert(it.key());
        m_lotto.set(db::DocumentReference(percorso), datiDb(campi));
        if (++m_nelLotto == 500)
            chiudi();
    }
    // Must follow the last scrivi(), or the remainder stays unwritten: of 1203 documents, two
    // batches of 500 leave by themselves and the last 203 leave here. With nothing pending no
    // empty batch is committed.
    core::Status fine() {
        if (m_nelLotto > 0)
            chiudi();
        return m_esito;
    }
    // A first query on each field written builds its single-field index, as
    // a program that has been in use has them: the pages measured do not.
    core::Status costruisciIndici() {
        // One query for each pair of collection and field, whichever documents had the field: a
        // key present in a single record still gets its query. Call it after fine(), so that the
        // data is already in the file.
        for (auto it = m_campi.cbegin(); it != m_campi.cend(); ++it) {
            for (const QString &campo : it.value()) {
                const db::Query q =
                    db::Query(db::CollectionReference(it.key()))
                        .where(db::FieldPath(campo), db::Op::Equal, db::Value(QStringLiteral("-")))
                        .limit(1);
                // What the query finds is of no interest, only whether it failed; the first
                // failure ends the round.
                const auto letto = test::run(m_db->get(q));
                if (!letto.ok())
                    return letto.error();
            }
        }
        return {};
    }

private:
    void chiudi() {
        // Blocks until the commit is done, so batches reach the database one at a time and in
        // order.
        m_esito = QCoro::waitFor(m_lotto.commit());
        m_lotto = db::WriteBatch(m_db);
        // Reset after a failure too: fine() then sees nothing pending and returns the stored error
        // instead of committing again over it.
        m_nelLotto = 0;
    }
    db::Database *m_db;
    db::WriteBatch m_lotto;
    int m_nelLotto = 0;
    core::Status m_esito;
    QHash<QString, QSet<QString>> m_campi;
};

// The grade of employee `i`: two directors, 40 managers, 200 heads, the rest staff.
int gradoDi(int i) {
    // The limits are inclusive: 1-2, 3-42, 43-242, then everyone from 243 on. The formula for the
    // superior in dipendenti() and the first number in approvazioni() rely on these same limits,
    // so change them together.
    if (i <= 2)
        return 4;
    if (i <= 42)
        return 3;
    if (i <= 242)
        return 2;
    return 1;
}

void dipendenti(ScrittoreLotti &w, const ScalaDati &s) {
    for (int i = 1; i <= s.dipendenti; ++i) {
        // The ranges below match gradoDi(): manager 7 gets 1 + 7 % 2 = 2, head 100 gets 3 + 100 %
        // 40 = 23, employee 500 gets 43 + 500 % 200 = 143. Zero means no superior.
        const int grado = gradoDi(i);
        // Each one's superior: a director for managers, a manager for heads, a head for staff.
        const int superiore = grado == 4   ? 0
                              : grado == 3 ? 1 + i % 2
                              : grado == 2 ? 3 + i % 40
                                           : 43 + i % 200;
        QVariantMap utente{{"azienda", "Acme"},
                           {"name", nomeDi(i)},
                           {"surname", cognomeDi(i)},
                           {"email", emailDi(i)},
                           {"uid", QStringLiteral("u%1").arg(i)},
                           {"numeroID", i},
                           {"onOff", true},
                           {"noTimb", false},
                           {"grado", grado},
                           {"privacy", true}};
        // Directors get none of these fields. For the others the superior's address is stored
        // twice: under `superioreEmail`, and under `quadroEmail` for managers or `referenteEmail`
        // for heads and staff.
        if (superiore > 0) {
            utente.insert(QStringLiteral("superioreEmail"), emailDi(superiore));
            utente.insert(grado == 3 ? QStringLiteral("quadroEmail")
                                     : QStringLiteral("referenteEmail"),
                          emailDi(superiore));
        }
        // The employee measured on the requests page signs in: the account writes that one.
        if (i != kNumeroDipendente)
            w.scrivi(QStringLiteral("users/u%1").arg(i), utente);
        // Written for every number, also the one skipped above, because the accounts only write to
        // `users`.
        w.scrivi(QStringLiteral("infoUtenti/u%1").arg(i), {{"azienda", "Acme"},
                                                           {"idUtente", i},
                                                           {"name", nomeDi(i)},
                                                           {"surname", cognomeDi(i)},
                                                           {"email", emailDi(i)}});
    }
}

void giorni(ScrittoreLotti &w, const ScalaDati &s) {
    // Thirty records a head, for 1 to 30 January, and only for the first `dipendentiConGiorni`
    // employees: 10 of them make 300 days.
    for (int i = 1; i <= s.dipendentiConGiorni; ++i) {
        for (int g = 1; g <= 30; ++g) {
            // Midnight in Rome. The two clock-ins below are offsets from it, 08:00 and 16:00, and
            // agree with the 480 minutes and the "08:00" totals.
            const QDateTime data = romaBanco(1, g);
            QVariantMap campi{
                {"IdUtente", i},
                {"azienda", "Acme"},
                {"data", data},
                {"nomeUtente", nomeDi(i) + QLatin1Char(' ') + cognomeDi(i)},
                // The day's code, as clock-ins write it: the home page finds today by it.
                {"codiceTimbrComp", timeCodiceRichiesta(i, data)},
                {"stato", "chiuso"},
                {"wsHM", "08:00"},
                {"effectiveHM", "08:00"},
                {"realEffectiveMinutes", 480},
                {"timbrature", QVariantList{data.addSecs(8 * 3600), data.addSecs(16 * 3600)}}};
            for (const char *zero : {"overtimeHM", "straordinarioNotturnoHM", "permitHM",
                                     "permitAutoHM", "ferieHM", "forfeHM"})
                campi.insert(QString::fromLatin1(zero), QStringLiteral("00:00"));
            // Days 7, 14, 21 and 28 carry a warning; on the others the field is absent, not empty.
            if (g % 7 == 0)
                campi.insert(QStringLiteral("warnings"), QStringList{"Manca uscita"});
            w.scrivi(QStringLiteral("timeComputoGiornaliero/d%1_%2").arg(i).arg(g), campi);
        }
    }
    // Unjustified absences on 10 January (their own records, beside the days).
    for (int k = 0; k < s.giorniScoperti; ++k) {
        // Steps by two, so the absences fall on odd numbers when the staff count is even: with 200
        // employees and 100 absences, k = 0 gives 1 and k = 99 gives 199, each once. The `s` ids
        // keep them from overwriting the `d` ones.
        const int i = 1 + (2 * k) % s.dipendenti;
        w.scrivi(QStringLiteral("timeComputoGiornaliero/s%1").arg(k),
                 {{"azienda", "Acme"},
                  {"IdUtente", i},
                  {"nomeUtente", nomeDi(i) + QLatin1Char(' ') + cognomeDi(i)},
                  {"assenzaGiustTipo", "Non giustificata"},
                  {"data", romaBanco(1, 10)}});
    }
}

void richieste(ScrittoreLotti &w, const ScalaDati &s) {
    static const char *const stati[] = {"zero", "positivo", "negativo"};
    static const char *const tipi[] = {"ferie", "permesso", "timbratura", "trasferta"};
    // Runs on through all three loops and is never reset: it makes the document ids, and a
    // repeated id would replace an earlier request. The smaller scale ends at r499.
    int n = 0;
    // The employee's own, over the last year, of every kind and state.
    for (int k = 0; k < s.richiesteDipendente; ++k, ++n) {
        // One day further back at each step: k = 0 is 14 January 2026, k = 29 is 16 December 2025.
        // State and kind turn with periods 3 and 4, so twelve requests in a row cover all twelve
        // pairs.
        const QDateTime giorno = romaBanco(1, 14).addDays(-k);
        w.scrivi(QStringLiteral("tutteLeRichieste/r%1").arg(n),
                 {{"IdUtente", kNumeroDipendente},
                  {"azienda", "Acme"},
                  {"nomeUtente", nomeDi(kNumeroDipendente)},
                  {"statoRichiesta", stati[k % 3]},
                  {"tipoRichiesta", tipi[k % 4]},
                  {"livelloPermesso", 1},
                  {"inizioFerie", giorno},
                  {"fineFerie", giorno.addDays(1)},
                  {"dataAggiornamento", giorno.addSecs(10 * 3600)}});
    }
    for (int k = 0; k < s.assenzeGiustificate; ++k, ++n) {
        const int i = 1 + k % s.dipendenti;
        // The remainder by 28 keeps the day between 1 and 28: k = 30 falls on 3 January at 09:00,
        // and the absence ends two days later.
        const QDateTime inizio = romaBanco(1, 1 + k % 28, 9);
        w.scrivi(QStringLiteral("tutteLeRichieste/r%1").arg(n),
                 {{"IdUtente", i},
                  {"azienda", "Acme"},
                  {"nomeUtente", nomeDi(i) + QLatin1Char(' ') + cognomeDi(i)},
                  {"statoRichiesta", "positivo"},
                  {"tipoRichiesta", "assenzaGiustificata"},
                  {"tipoAssenzaGiust", "Malattia"},
                  {"dataInizioAssenzaGiust", inizio},
                  {"dataFineAssenzaGiust", inizio.addDays(2)},
                  {"numeroProtocollo", QStringLiteral("P-%1").arg(k)},
                  {"dataAggiornamento", inizio}});
    }
    for (int k = 0; k < s.altreRichieste; ++k, ++n) {
        // Steps of 7 scatter the requests over the staff: with 200 employees, k = 50 gives 1 + 350
        // % 200 = 151. Since 7 and 200 share no factor, all numbers come up before one repeats.
        const int i = 1 + (k * 7) % s.dipendenti;
        const QDateTime giorno = romaBanco(1, 1 + k % 28);
        // A request that would fall to the measured employee goes to the next number, so this loop
        // adds nothing to that employee's own list.
        w.scrivi(QStringLiteral("tutteLeRichieste/r%1").arg(n),
                 {{"IdUtente", i == kNumeroDipendente ? i + 1 : i},
                  {"azienda", "Acme"},
                  {"nomeUtente", nomeDi(i)},
                  {"statoRichiesta", stati[k % 3]},
                  {"tipoRichiesta", tipi[k % 4]},
                  {"livelloPermesso", 1},
                  {"inizioFerie", giorno},
                  {"fineFerie", giorno.addDays(1)},
                  {"dataAggiornamento", giorno}});
    }
}

// Pending requests of each kind, addressed to the head of department.
void approvazioni(ScrittoreLotti &w, const ScalaDati &s) {
    const QString capo = QString::fromLatin1(kEmailCapo);
    for (int k = 0; k < s.approvazioniPerTipo; ++k) {
        // Starts from the first grade 1 number. std::max keeps the divisor at 1 or more when there
        // are 243 employees or fewer, where the remainder would otherwise divide by zero or by a
        // negative number.
        const int i = 243 + k % std::max(1, s.dipendenti - 243);
        const QString nome = nomeDi(i) + QLatin1Char(' ') + cognomeDi(i);
        // Spread over 120 days, from 1 March to 28 June, then round again: k = 120 is back on 1
        // March.
        const QDateTime giorno = romaBanco(3, 1).addDays(k % 120);
        w.scrivi(QStringLiteral("Ferie/f%1").arg(k), {{"nomeUtente", nome},
                                                      {"idUtente", i},
                                                      {"inizio", giorno},
                                                      {"fine", giorno.addDays(2)},
                                                      {"statoRichiesta", "zero"},
                                                      {"livelloRichiesta", 1},
                                                      {"email", emailDi(i)},
                                                      {"referenteEmail", capo},
                                                      {"quadroEmail", emailDi(3)},
                                                      {"azienda", "Acme"},
                                                      {"note", "Vacanza"}});
        // The keys differ from one collection to the next, even in case: `Inizio` here, `inizio`
        // in `Ferie`, `IDutente` in `richiestaTrasferta`. Don't make them uniform. The end moves
        // by a minute with k: k = 5 runs from 09:00 to 11:05 on 6 March.
        w.scrivi(QStringLiteral("Richieste/p%1").arg(k),
                 {{"nomeUtente", nome},
                  {"idUtente", i},
                  {"Inizio", giorno.addSecs(9 * 3600)},
                  {"fine", giorno.addSecs(11 * 3600).addSecs(60 * (k % 60))},
                  {"durataPermesso", "2 ore"},
                  {"statoRichiesta", "zero"},
                  {"referenteEmail", capo},
                  {"azienda", "Acme"}});
        w.scrivi(QStringLiteral("richiesteTimbrature/t%1").arg(k),
                 {{"nomeUtente", nome},
                  {"idUtente", i},
                  {"orarioTimbratura", giorno.addSecs(8 * 3600 + 60 * (k % 60))},
                  {"statoRichiesta", "zero"},
                  {"referenteEmail", capo},
                  {"azienda", "Acme"}});
        // Here the name is split in two fields, and the head of department fills all three address
        // fields, whereas `Ferie` has manager 3 under `quadroEmail`.
        w.scrivi(QStringLiteral("richiestaTrasferta/v%1").arg(k),
                 {{"nome", nomeDi(i)},
                  {"cognome", cognomeDi(i)},
                  {"IDutente", i},
                  {"inizioTrasferta", giorno.addSecs(8 * 3600)},
                  {"fineTrasferta", giorno.addDays(2).addSecs(18 * 3600)},
                  {"cliente", "Enel"},
                  {"numeroCommessa", QStringLiteral("C-%1").arg(k)},
                  {"destinazione", "Milano"},
                  {"motivo", "Collaudo"},
                  {"note", "Treno"},
                  {"statoRichiesta", "zero"},
                  {"approvatoreEmail", capo},
                  {"referenteEmail", capo},
                  {"quadroEmail", capo},
                  {"azienda", "Acme"}});
    }
}

void archivio(ScrittoreLotti &w, const ScalaDati &s) {
    // The `categoria` values of these two records are the ones the documents below carry; rename
    // them in both places.
    w.scrivi(QStringLiteral("docCategorie/formazione"),
             {{"categoria", "formazione"}, {"label", "Formazione"}, {"perAzienda", false}});
    w.scrivi(QStringLiteral("docCategorie/sorveglianza"),
             {{"categoria", "sorveglianza"}, {"label", "Sorveglianza"}, {"perAzienda", false}});
    for (int k = 0; k < s.documenti; ++k) {
        // Goes round the staff in order: 300 documents over 200 employees give two each to numbers
        // 1-100 and one to the rest. Even k is `sorveglianza`, odd k `formazione`.
        const int i = 1 + k % s.dipendenti;
        w.scrivi(QStringLiteral("documenti/doc%1").arg(k),
                 {{"azienda", "Acme"},
                  {"userId", QStringLiteral("u%1").arg(i)},
                  {"categoria", k % 2 ? "formazione" : "sorveglianza"},
                  {"sottocategoria", "generale"},
                  {"titolo", QStringLiteral("Documento %1").arg(k)},
                  {"dataDocumento", romaBanco(1, 1 + k % 28)},
                  {"dataScadenza", romaBanco(12, 1 + k % 28)}});
    }
}

} // namespace

core::Status seminaAzienda(const QString &file, const ScalaDati &scala) {
    // The composite indexes are built here, once, not by each measured page's opening.
    db::EmbeddedOptions indici;
    indici.indexFile = QStringLiteral(ORVANTO_INDEX_FILE);
    indici.strictIndexes = true;
    auto aperto = db::openEmbeddedDatabase(file, indici);
    if (!aperto.ok())
        return aperto.error();
    std::shared_ptr<db::Database> database = aperto.value();
    auth::EmbeddedAuthOptions opzioni;
    // The accounts go into the same file as the documents, so one file holds the whole company.
    opzioni.databasePath = file;
    // Password hashing is slow on purpose; the lowest cost keeps the account creations below
    // short.
    opzioni.hashCost = auth::PasswordHashCost::minimum();
    auto servizio = auth::EmbeddedAuthService::open(opzioni, std::make_shared<test::FakeKeyring>());
    if (!servizio.ok())
        return servizio.error();
    auto accounts = std::move(servizio).value();

    ScrittoreLotti w(database.get());
    // Creates the account first, because the uid it returns is both a field and the id of the
    // `users` document. The sign-out follows at once, before the outcome is looked at, so the next
    // creation doesn't start from this one's session.
    const auto account = [&](const QString &email, QVariantMap campi) {
        const auto creato = test::run(
            accounts->createUserWithEmailAndPassword(email, QString::fromLatin1(kPasswordBanco)));
        QCoro::waitFor(accounts->signOut());
        if (!creato.ok())
            return;
        campi.insert(QStringLiteral("email"), email);
        campi.insert(QStringLiteral("uid"), creato.value().uid);
        w.scrivi(QStringLiteral("users/") + creato.value().uid, campi);
    };
    // Numbers 90001 and 90002 lie far above the employees' own, which count up from 1, so the HR
    // and head accounts don't share a number with seeded staff.
    account(QString::fromLatin1(kEmailHR), {{"azienda", "Acme"},
                                            {"livelloGestione", "QuadroHR"},
                                            {"name", "Giulia"},
                                            {"surname", "Neri"},
                                            {"numeroID", 90001},
                                            {"grado", 3},
                                            {"privacy", true}});
    account(QString::fromLatin1(kEmailCapo), {{"azienda", "Acme"},
                                              {"grado", 2},
                                              {"name", "Carla"},
                                              {"surname", "Capo"},
                                              {"numeroID", 90002},
                                              {"privacy", true}});
    // Stands in for the `users` record that dipendenti() leaves out, with the same number and
    // names, but under the uid the account received. The grade is written by hand here, not taken
    // from gradoDi().
    account(QString::fromLatin1(kEmailDipendente), {{"azienda", "Acme"},
                                                    {"name", nomeDi(kNumeroDipendente)},
                                                    {"surname", cognomeDi(kNumeroDipendente)},
                                                    {"numeroID", kNumeroDipendente},
                                                    {"grado", 1},
                                                    {"onOff", true},
                                                    {"privacy", true}});
    // This one belongs to another company, `Studio`, and is tied to Acme only through
    // `aziendeGestiteRspp`. The lists become database arrays in datiDb().
    account(QString::fromLatin1(kEmailRspp), {{"name", "Rita"},
                                              {"surname", "Sala"},
                                              {"azienda", "Studio"},
                                              {"isRspp", true},
                                              {"figureEsterne", QStringList{"rspp"}},
                                              {"aziendeGestiteRspp", QStringList{"Acme"}},
                                              {"privacy", true}});
    w.scrivi(QStringLiteral("liste/acme"), {{"azienda", "Acme"},
                                            {"aziendeGrup", QStringList{"Acme"}},
                                            {"emailHR", "ufficio.hr@acme.it"}});
    // All five share the same writer, so a batch may hold the end of one group and the start of
    // the next.
    dipendenti(w, scala);
    giorni(w, scala);
    richieste(w, scala);
    approvazioni(w, scala);
    archivio(w, scala);
    // The last partial batch must be in before the index queries run. If a write failed they are
    // skipped and that error is returned.
    const core::Status scritto = w.fine();
    return scritto.ok() ? w.costruisciIndici() : scritto;
}

} // namespace orv::bench
