/*
 * Keeps a journal of actions as one JSON text in the preferences and uploads its finished entries
 * to Firestore. Changes to the text go through inCoda, which queues a step together with the wait
 * of its caller; pompa runs the steps and wakes each caller. An upload run reads the entries,
 * writes the current user's finished ones as documents and removes each through the same queue. A
 * failed write can schedule another run. The user stream starts the tidy-up and a run for a new
 * uid. Preferences must be set first, or the steps answer "unavailable".
 */
#include "components/diario_azioni/diario_azioni.h"

#include "backend/backend.h"
#include "components/utente_corrente/utente_corrente.h"
#include "platform/core/clock.h"
#include "platform/prefs/preferences.h"

#include <QUuid>

#include <algorithm>
#include <chrono>
#include <coroutine>
#include <deque>
#include <utility>

namespace orv {

namespace {

using namespace std::chrono_literals;

constexpr std::chrono::milliseconds kLimiteAttesa = 5s;
const QString kCollezioneDiagnostica = QStringLiteral("diagnosticaAzioni");

// The wait of one queued step's caller: ended by the step or by the bound;
// cancelled when the clock holding the bound goes away first.
struct Attesa {
    std::optional<core::Status> esito;
    bool annullata = false;
    std::coroutine_handle<> handle;
    std::unique_ptr<core::TimerToken> timer;

    // The first outcome wins: when the bound has already ended the wait, the result of the late
    // step is dropped here.
    void completa(core::Status s) {
        if (esito)
            return;
        // Stored before the timer is dropped, because that can destroy TenutaAttesa, whose
        // destructor takes a wait without an outcome for a cancelled one.
        esito = std::move(s);
        timer.reset();
        // The handle is emptied before resuming, so the coroutine cannot be resumed twice through
        // it.
        if (handle)
            std::exchange(handle, {}).resume();
    }
};

// Held by the bound's timer callback alone: a clock that drops the timer
// unfired (it was destroyed) cancels the wait instead of stranding it.
struct TenutaAttesa {
    // Weak, because Attesa owns the timer and the timer's callback holds this object; a strong
    // pointer would close a cycle.
    std::weak_ptr<Attesa> attesa;
    ~TenutaAttesa() {
        const std::shared_ptr<Attesa> a = attesa.lock();
        if (!a || a->esito)
            return;
        a->annullata = true;
        a->completa(core::Status::failure(QStringLiteral("cancelled"), QString()));
    }
};

struct AttesaAwaiter {
    std::shared_ptr<Attesa> attesa;

    // The step may have ended before its caller gets here; then there is no suspension and no
    // timer.
    bool await_ready() const noexcept { return attesa->esito.has_value(); }
    void await_suspend(std::coroutine_handle<> h) {
        attesa->handle = h;
        // Made in place: a temporary's destructor would cancel the wait.
        auto tenuta = std::make_shared<TenutaAttesa>();
        tenuta->attesa = attesa;
        attesa->timer = core::clock().schedule(kLimiteAttesa, [tenuta] {
            if (auto a = tenuta->attesa.lock())
                a->completa(core::Status::failure(
                    QStringLiteral("deadline-exceeded"),
                    QStringLiteral("Diario azioni: passo in coda oltre 5 s")));
        });
    }
    core::Status await_resume() const {
        // A cancelled wait throws instead of returning its status, so that chiudi, avvia and
        // registra can tell it from an ordinary failure and stop.
        if (attesa->annullata)
            throw core::Cancelled{};
        return *attesa->esito;
    }
};

using Passo = DiarioAzioni::PassoDiario;

struct Stato {
    std::shared_ptr<prefs::Preferences> preferenze;
    std::deque<std::pair<Passo, std::shared_ptr<Attesa>>> coda;
    bool codaInEsecuzione = false;
    bool caricamento = false;
    int fallimenti = 0;
    std::unique_ptr<core::TimerToken> riprova;
};

Stato &stato() {
    static Stato s;
    return s;
}

// Wraps a status already worked out. The passo functions run to their end without suspending, and
// this gives them the task type the queue expects.
QCoro::Task<core::Status> comeTask(core::Status s) {
    co_return s;
}

// Runs the queued steps strictly one after the other: a step whose caller
// stopped waiting still ends before the next one starts, so no two
// read-modify-write steps of the store ever overlap.
QCoro::Task<> pompa() {
    Stato &s = stato();
    s.codaInEsecuzione = true;
    while (!s.coda.empty()) {
        // Step and wait are moved into this frame and popped before the step runs. The function
        // object thus lives until its task has ended, while new steps can be appended to the
        // queue.
        Passo passo = std::move(s.coda.front().first);
        std::shared_ptr<Attesa> attesa = std::move(s.coda.front().second);
        s.coda.pop_front();
        core::Status esito;
        try {
            QCoro::Task<core::Status> inCorso = passo();
            esito = co_await std::move(inCorso);
        } catch (...) {
            // An exception becomes a status, so the caller is still woken and the loop goes on to
            // the next step.
            esito = core::Status::failure(QStringLiteral("internal"),
                                          QStringLiteral("Diario azioni: passo fallito"));
        }
        // Resumes the caller right here. If it queues another step, codaInEsecuzione is still
        // true, so that step is only appended and this loop picks it up.
        attesa->completa(std::move(esito));
    }
    s.codaInEsecuzione = false;
}

// A missing store is an error, while a missing value is an empty list. The steps below return on
// the error and write nothing.
core::Result<QList<VoceDiario>> leggi() {
    const auto &p = stato().preferenze;
    if (!p)
        return core::Error{QStringLiteral("unavailable"),
                           QStringLiteral("Diario azioni: nessun archivio delle preferenze")};
    return decodificaVoci(p->value(QString::fromLatin1(kChiaveDiarioAzioni)));
}

core::Status scrivi(const QList<VoceDiario> &voci) {
    const auto &p = stato().preferenze;
    if (!p)
        return core::Status::failure(QStringLiteral("unavailable"),
                                     QStringLiteral("Diario azioni: nessun archivio delle "
                                                    "preferenze"));
    return p->setValue(QString::fromLatin1(kChiaveDiarioAzioni), codificaVoci(voci));
}

core::Status passoAggiungi(const VoceDiario &voce) {
    core::Result<QList<VoceDiario>> voci = leggi();
    if (!voci.ok())
        return voci.error();
    QList<VoceDiario> lista = voci.value();
    lista << voce;
    // The cap is applied after the new entry is appended, so with 200 entries stored it is the
    // oldest that goes.
    return scrivi(applicaCap(lista));
}

core::Status passoFinalizza(const VoceDiario &voce) {
    core::Result<QList<VoceDiario>> voci = leggi();
    if (!voci.ok())
        return voci.error();
    QList<VoceDiario> lista = voci.value();
    auto it = std::find_if(lista.begin(), lista.end(),
                           [&](const VoceDiario &v) { return v.id() == voce.id(); });
    // Replaced in place, which keeps the order. An entry no longer in the list, for example pushed
    // out by the cap, is appended again with its outcome.
    if (it != lista.end())
        *it = voce;
    else
        lista << voce;
    return scrivi(applicaCap(lista));
}

core::Status passoRimuovi(const QString &id) {
    core::Result<QList<VoceDiario>> voci = leggi();
    if (!voci.ok())
        return voci.error();
    QList<VoceDiario> lista = voci.value();
    lista.removeIf([&](const VoceDiario &v) { return v.id() == id; });
    return scrivi(lista);
}

core::Status passoRiordina(const QDateTime &adesso) {
    core::Result<QList<VoceDiario>> voci = leggi();
    if (!voci.ok())
        return voci.error();
    // Open entries are marked as interrupted first, which makes them count as finished and so
    // ready for upload; then the unusable ones are dropped.
    return scrivi(scartaInutilizzabili(marcaOrfaneInterrotte(voci.value()), adesso));
}

void programmaRiprova() {
    Stato &s = stato();
    const int precedenti = s.fallimenti;
    ++s.fallimenti;
    // Minutes to wait by earlier failures: 0 gives 1, then 2, 4, 8, and from 4 on the shift gives
    // 16, which is cut to 10. The inner limit also keeps the shift small however long the failures
    // go on.
    const int minuti = std::min(1 << std::min(precedenti, 4), 10);
    s.riprova = core::clock().schedule(std::chrono::minutes(minuti),
                                       [] { static_cast<void>(DiarioAzioni::sincronizza()); });
}

QCoro::Task<core::Status> scriviDocumento(const VoceDiario &voce) {
    if (!hasFirestore())
        co_return core::Status::failure(QStringLiteral("unavailable"),
                                        QStringLiteral("Diario azioni: nessun database"));
    db::Map doc = docFirestoreDiario(voce);
    doc.insert(QStringLiteral("timestampRisalita"), db::FieldValue::serverTimestamp());
    // The entry's own id names the document, so an entry uploaded again after its removal failed
    // goes to the same document instead of adding another.
    const db::DocumentReference ref =
        db::CollectionReference(kCollezioneDiagnostica).doc(voce.id());
    QCoro::Task<core::Status> scrittura = firestore().set(ref, doc);
    co_return co_await std::move(scrittura);
}

} // namespace

QCoro::Task<core::Status> DiarioAzioni::inCoda(PassoDiario passo) {
    Stato &s = stato();
    auto attesa = std::make_shared<Attesa>();
    s.coda.emplace_back(std::move(passo), attesa);
    // QCoro tasks start at once and run on after their handle is dropped. A step that does not
    // suspend can therefore be over before the wait below begins. With a pump already running, the
    // step is only queued.
    if (!s.codaInEsecuzione)
        static_cast<void>(pompa());
    // g++ 12 destroys a braced temporary inside a co_await expression twice.
    AttesaAwaiter awaiter{attesa};
    co_return co_await awaiter;
}

void DiarioAzioni::impostaPreferenze(std::shared_ptr<prefs::Preferences> preferenze) {
    stato().preferenze = std::move(preferenze);
}

// The entry starts as "in_corso", which finalizzata reads as still open. Without a user record, or
// without a number in it, the user id is "0" and the other fields are filled as far as they are
// known.
VoceDiario DiarioAzioni::nuovaVoce(const QString &azione, const QVariantMap &dettagli) {
    const std::optional<UsersRecord> record = currentUserRecord();
    const QString idUtente =
        record && record->hasNumeroID() ? QString::number(record->numeroID()) : QStringLiteral("0");
    return VoceDiario(
        QUuid::createUuid().toString(QUuid::WithoutBraces), azione, QStringLiteral("in_corso"),
        QString(), core::clock().now().toLocalTime(), dettagli, utenteCorrenteUid(), idUtente,
        record ? record->azienda() : QString(), QString::fromLatin1(kPiattaformaDiario),
        QString::fromLatin1(kVersioneAppDiario));
}

// The closure holds its own copy of the entry, because the step may run long after this call has
// returned.
QCoro::Task<core::Status> DiarioAzioni::aggiungi(VoceDiario voce) {
    return inCoda([voce] { return comeTask(passoAggiungi(voce)); });
}

QCoro::Task<core::Status> DiarioAzioni::finalizza(VoceDiario voce) {
    return inCoda([voce] { return comeTask(passoFinalizza(voce)); });
}

QCoro::Task<core::Status> DiarioAzioni::rimuovi(QString id) {
    return inCoda([id] { return comeTask(passoRimuovi(id)); });
}

QCoro::Task<> DiarioAzioni::chiudi(VoceDiario voce) {
    try {
        QCoro::Task<core::Status> finale = finalizza(std::move(voce));
        // The status is not looked at: when the outcome could not be saved, the upload run still
        // starts for the other entries.
        co_await std::move(finale);
    } catch (const core::Cancelled &) {
        throw; // the wait's source died: nothing after it runs, no upload
    } catch (...) {
        // the journal never stands in the way of the action
    }
    // Started but not awaited, so the action does not wait for the network.
    static_cast<void>(sincronizza());
}

QString DiarioAzioni::testoFallimento(const std::exception_ptr &errore) {
    try {
        // The pointer must not be null, which rethrow_exception does not allow; registra calls
        // this only after it has caught a failure.
        std::rethrow_exception(errore);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("eccezione sconosciuta");
    }
}

QCoro::Task<> DiarioAzioni::sincronizza() {
    Stato &s = stato();
    if (s.caricamento)
        co_return;
    s.caricamento = true;
    try {
        core::Result<QList<VoceDiario>> voci = leggi();
        if (voci.ok()) {
            // The list is fixed for the whole run, so an entry finished while the run is going on
            // waits for a later one.
            const QList<VoceDiario> scelte = daSincronizzare(voci.value(), utenteCorrenteUid());
            for (const VoceDiario &voce : scelte) {
                QCoro::Task<core::Status> scrittura = scriviDocumento(voce);
                core::Status esito = co_await std::move(scrittura);
                if (esito.ok()) {
                    // Removed only after the write succeeded. If the removal fails, its error
                    // takes the place of the status and is handled below like a failed upload.
                    QCoro::Task<core::Status> rimozione = rimuovi(voce.id());
                    esito = co_await std::move(rimozione);
                }
                if (esito.ok()) {
                    // One entry through is enough to start the waits again from 1 minute and to
                    // cancel a waiting retry.
                    s.fallimenti = 0;
                    s.riprova.reset();
                    continue;
                }
                const QString codice = esito.errorCode();
                if (codice == QStringLiteral("invalid-argument") ||
                    codice == QStringLiteral("failed-precondition")) {
                    // Refused for good: dropped without upload.
                    QCoro::Task<core::Status> rimozione = rimuovi(voce.id());
                    const core::Status rimossa = co_await std::move(rimozione);
                    if (!rimossa.ok())
                        break;
                    continue;
                }
                // The entry stays stored for a later run and the others are still tried; this code
                // schedules no retry.
                if (codice == QStringLiteral("permission-denied"))
                    continue;
                // Other errors, such as "unavailable", end the run: this entry and those after it
                // stay stored until the retry.
                programmaRiprova();
                break;
            }
        }
    } catch (...) {
        // a run ends silently
    }
    // Reached after a break or an exception too; left true, it would make later calls return at
    // the top.
    s.caricamento = false;
}

QCoro::Task<> DiarioAzioni::avvia() {
    const QDateTime adesso = core::clock().now().toLocalTime();
    try {
        QCoro::Task<core::Status> riordino =
            DiarioAzioni::inCoda([adesso] { return comeTask(passoRiordina(adesso)); });
        // Awaited before the upload run, so entries just marked as interrupted can go up in that
        // same run. A failed tidy-up does not hold the upload back, but a cancelled wait does.
        co_await std::move(riordino);
    } catch (const core::Cancelled &) {
        throw;
    } catch (...) {
    }
    QCoro::Task<> run = sincronizza();
    co_await std::move(run);
}

QList<VoceDiario> DiarioAzioni::vociSalvate() {
    core::Result<QList<VoceDiario>> voci = leggi();
    // A store that cannot be read and an empty journal look the same to the caller.
    return voci.ok() ? voci.value() : QList<VoceDiario>();
}

int DiarioAzioni::fallimentiConsecutivi() {
    return stato().fallimenti;
}

bool DiarioAzioni::riprovaProgrammata() {
    return stato().riprova != nullptr;
}

void DiarioAzioni::reimposta() {
    Stato &s = stato();
    // Dropping the token cancels the pending retry. The preferences and the queue are left as they
    // are.
    s.riprova.reset();
    s.fallimenti = 0;
    s.caricamento = false;
}

core::Stream<QString> diarioAzioniUserStream() {
    return core::Stream<QString>::create([](core::Observer<QString> o) {
        // Shared by the copies of the callback and new for each subscription, so a new subscriber
        // also gets the current uid.
        auto ultimo = std::make_shared<std::optional<QString>>();
        return utenteCorrenteRecordStream().subscribe(
            [o, ultimo](const std::optional<UsersRecord> &record) {
                // A missing record leaves the last uid in place, so the same user coming back does
                // not start the tidy-up again.
                if (!record)
                    return;
                const QString uid = record->reference().id();
                if (*ultimo && **ultimo == uid)
                    return;
                *ultimo = uid;
                static_cast<void>(DiarioAzioni::avvia());
                o.next(uid);
            },
            [o](const core::StreamError &e) { o.error(e); });
    });
}

} // namespace orv
