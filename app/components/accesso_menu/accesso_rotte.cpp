/*
 * Decides whether the signed-in user may open a route, and plugs that decision into the router's
 * hooks. A route name leads to its rule, and the rule is checked against the user's record and,
 * for the kitchen rules, the kitchen map; the outcome is allow, refuse or wait. Names that must
 * wait are parked in one shared set. Events about the record or the map then queue a single
 * recheck, which drops the names that can be decided and asks the router to decide its waiting
 * pages.
 */
#include "components/accesso_menu/accesso_rotte.h"

#include "backend/backend.h"
#include "backend/lettura_record_utente.h"
#include "components/accesso_menu/accesso_menu.h"
#include "components/accesso_menu/informativa_obbligata.h"
#include "components/cucine_aziende/cucine_aziende.h"
#include "components/utente_corrente/utente_corrente.h"
#include "tessel_flow/router/nav.h"

#include <QHash>
#include <QMetaObject>
#include <QSet>

namespace orv {

namespace {

using R = RegolaRotta;

bool leggeCucine(RegolaRotta regola) {
    return regola == R::Mensa || regola == R::Cucina;
}

bool profiloAziendaCorrente() {
    return (haFiguraEsternaCorrente() || haMansionePersonaleCorrente()) && !soloMedicoCorrente();
}

bool archivioCorrente() {
    return haFiguraEsternaCorrente() || soloDatoreCorrente();
}

// Routes whose data was missing when opened: their pages wait for it.
struct GuardiaInAttesa {
    // Filled by the roleDecisionPending hook; a name leaves once its decision is no longer
    // Attendi, or when the guard is uninstalled.
    QSet<QString> inAttesa;
    core::Subscription record;
    core::Subscription letturaRecord;
    core::Subscription cucine;
    QMetaObject::Connection cucineFallite;
    // True from the queueing of a recheck until it starts, so that a burst of events queues one
    // recheck.
    bool controlloProgrammato = false;
    bool installata = false;
};

GuardiaInAttesa &guardia() {
    static GuardiaInAttesa g;
    return g;
}

void ricontrolla() {
    GuardiaInAttesa &g = guardia();
    // Cleared before the early return below: left true, it would make programmaControllo() ignore
    // later events.
    g.controlloProgrammato = false;
    // A recheck queued before disinstallaAccessoRotte() can still run after it; this test makes it
    // do nothing.
    if (!g.installata || g.inAttesa.isEmpty())
        return;
    // erase() returns the next position, so the iterator is advanced by hand only when the name
    // stays.
    for (auto it = g.inAttesa.begin(); it != g.inAttesa.end();) {
        if (decisioneAccessoCorrente(*it) != DecisioneAccesso::Attendi)
            it = g.inAttesa.erase(it);
        else
            ++it;
    }
    // The router is told even when each name still waits: a failed read leaves the decision at
    // Attendi but changes the answer of attesaFallitaCorrente().
    if (AppRouter *router = appNavigatorKey())
        router->decideWaitingPages();
}

// Decides after the event has been taken over by everyone (the kept record
// may be updated by another listener of the same event).
void programmaControllo() {
    GuardiaInAttesa &g = guardia();
    if (g.controlloProgrammato || g.inAttesa.isEmpty())
        return;
    g.controlloProgrammato = true;
    // The queued connection runs the check from the event loop, after the handlers of the current
    // event have returned. The kitchen map's instance serves as the context object.
    QMetaObject::invokeMethod(
        &CucineAziende::instance(), [] { ricontrolla(); }, Qt::QueuedConnection);
}

} // namespace

std::optional<RegolaRotta> regolaDiRotta(const QString &nomeRotta) {
    if (const DescrizioneRotta *d = descrizioneRotta(nomeRotta))
        return d->regola;
    return std::nullopt;
}

bool regolaSoddisfattaCorrente(RegolaRotta regola) {
    switch (regola) {
    case R::Libera:
        return true;
    case R::Mensa:
        return haMensaCorrente();
    case R::Sibe:
        return vedeSibeCorrente();
    case R::SibeConsenso:
        return vedeSibeCorrente() && consensoSibeCorrente();
    case R::Personale:
        return haMansionePersonaleCorrente();
    case R::Archivio:
        return archivioCorrente();
    case R::ProfiloAzienda:
        return profiloAziendaCorrente();
    case R::RevisioneArchivio:
        return archivioCorrente() || profiloAziendaCorrente();
    case R::Cucina:
        return puoAprireMenuCucinaCorrente();
    case R::Amministratore:
        return isAmministratoreCorrente();
    }
    // Reached only by a value outside the cases above, which is refused. A new rule needs its own
    // case here, and an entry in leggeCucine() if it reads the kitchen map.
    return false;
}

DecisioneAccesso decisioneAccessoCorrente(const QString &nomeRotta) {
    const std::optional<RegolaRotta> regola = regolaDiRotta(nomeRotta);
    // A route nobody gave a rule is refused: forgetting one must not open it.
    if (!regola)
        return DecisioneAccesso::Rifiuta;
    if (*regola == R::Libera)
        return DecisioneAccesso::Consenti;
    // Without a record the rules would read empty fields and refuse a user who may be entitled, so
    // the answer is to wait.
    if (!currentUserRecord())
        return DecisioneAccesso::Attendi;
    // Only the rules that read the map wait for it. With the record present and the map not
    // loaded, Cucina gives Attendi while Archivio is already decided.
    if (leggeCucine(*regola) && !CucineAziende::instance().mappaCaricata())
        return DecisioneAccesso::Attendi;
    return regolaSoddisfattaCorrente(*regola) ? DecisioneAccesso::Consenti
                                              : DecisioneAccesso::Rifiuta;
}

bool attesaFallitaCorrente(const QString &nomeRotta) {
    if (decisioneAccessoCorrente(nomeRotta) != DecisioneAccesso::Attendi)
        return false;
    // Same order as in decisioneAccessoCorrente(): a missing record is what the route waits for
    // first, so the map's failure counts only once the record is there.
    if (!currentUserRecord())
        return letturaRecordUtenteFallita();
    return CucineAziende::instance().letturaFallita();
}

QString rottaRifiuto() {
    return QStringLiteral("_initialize");
}

QString rottaRifiuto(RegolaRotta regola) {
    // Only the missing consent leads to the consent page; a user who may not
    // use the assistant at all is refused there too.
    if (regola == R::SibeConsenso && vedeSibeCorrente())
        return QString::fromLatin1(kRottaConsensoSibe);
    return rottaRifiuto();
}

void installaAccessoRotte(std::function<QWidget *(QWidget *parent)> vistaLetturaFallita) {
    GuardiaInAttesa &g = guardia();
    g.installata = true;
    // Let go of a previous start's streams first: a shared stream still held
    // would keep following the previous sign-in service.
    g.record.reset();
    g.letturaRecord.reset();
    g.cucine.reset();
    QObject::disconnect(g.cucineFallite);
    navHooks().roleRedirect = [](const QString &nomeRotta) -> std::optional<QString> {
        // A user held on the privacy notice reaches nothing else.
        const QString informativa = QString::fromLatin1(kRottaInformativa);
        if (informativaObbligata() && nomeRotta != informativa)
            return informativa;
        // Attendi is not redirected here; the pending hook below deals with it. A name without a
        // rule falls back to Libera, which leads to the plain refusal route.
        if (decisioneAccessoCorrente(nomeRotta) == DecisioneAccesso::Rifiuta)
            return rottaRifiuto(regolaDiRotta(nomeRotta).value_or(R::Libera));
        return std::nullopt;
    };
    navHooks().roleDecisionPending = [](const QString &nomeRotta) {
        // While the notice holds the user, roleRedirect already sends the other routes away, so
        // nothing is parked.
        if (informativaObbligata() ||
            decisioneAccessoCorrente(nomeRotta) != DecisioneAccesso::Attendi)
            return false;
        // Decided when the record or the map arrives.
        guardia().inAttesa.insert(nomeRotta);
        return true;
    };
    // Cleared first, so that a view from an earlier installation does not survive a call without
    // one.
    navHooks().roleDecisionFailedView = nullptr;
    if (vistaLetturaFallita)
        navHooks().roleDecisionFailedView =
            [vista = std::move(vistaLetturaFallita)](const QString &nomeRotta,
                                                     QWidget *parent) -> QWidget * {
            return attesaFallitaCorrente(nomeRotta) ? vista(parent) : nullptr;
        };
    // The four listeners ignore the values they receive: the recheck reads the current state
    // itself.
    g.record = utenteCorrenteRecordStream().subscribe(
        [](const std::optional<UsersRecord> &) { programmaControllo(); });
    g.letturaRecord =
        letturaRecordUtenteFallitaStream().subscribe([](bool) { programmaControllo(); });
    g.cucine = CucineAziende::instance().aggiungiAscoltatore([] { programmaControllo(); });
    g.cucineFallite = QObject::connect(&CucineAziende::instance(), &CucineAziende::fallita,
                                       [] { programmaControllo(); });
}

void disinstallaAccessoRotte() {
    GuardiaInAttesa &g = guardia();
    g.installata = false;
    g.inAttesa.clear();
    g.record.reset();
    g.letturaRecord.reset();
    g.cucine.reset();
    QObject::disconnect(g.cucineFallite);
    navHooks().roleRedirect = nullptr;
    navHooks().roleDecisionPending = nullptr;
    navHooks().roleDecisionFailedView = nullptr;
}

} // namespace orv
