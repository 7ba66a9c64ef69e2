#include "components/accesso_menu/accesso_rotte.h"

#include "backend/backend.h"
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

QList<AccessoRotta> costruisciTabella() {
    const auto r = [](const char *nome, RegolaRotta regola) {
        return AccessoRotta{QString::fromLatin1(nome), regola};
    };
    return {
        r("_initialize", R::Libera),
        r("utenteLogin", R::Libera),
        r("ChefCreaPiattoV2", R::Cucina),
        r("mensaOrdinaProdottoV2", R::Mensa),
        r("mensaListaOrdiniV2", R::Mensa),
        r("ChefListaOrdiniV2", R::Cucina),
        r("ChefListaClientiV2", R::Cucina),
        r("ChefPopUp", R::Cucina),
        r("mensaAnnullaOrdineV2", R::Mensa),
        r("ChefModificaProdotto", R::Cucina),
        r("ChefMenuV2", R::Cucina),
        r("HRCredenzialiUtenteV2", R::Personale),
        r("utenteResetPasswordV2", R::Libera),
        r("utenteCambioEmailV2", R::Libera),
        r("timeQuadriPermessiV2", R::Libera),
        r("timeQuadriTimbratureV2", R::Libera),
        r("utentePrivacyV2", R::Libera),
        r("timeQuadriFerieV2", R::Libera),
        r("sendGridEmail", R::Libera),
        r("listaPastiV2", R::Personale),
        r("HRGestioneUtenteV2", R::Personale),
        r("HRabitudiniAlimentariV2", R::Personale),
        r("hRDipendentiSearchV2", R::Personale),
        r("HRConfermaQuadroV2", R::Personale),
        r("HRConfermaResponsabileV2", R::Personale),
        r("timeHRsettingV2", R::Personale),
        r("timeHRTimbratureV2", R::Personale),
        r("hRStaffTreeV2", R::Personale),
        r("utenteHomeV2", R::Libera),
        r("timeHomeV2", R::Libera),
        r("timeCalendarioV2", R::Libera),
        r("timeStoricoTimbratureV2", R::Libera),
        r("mensaHomeV2", R::Mensa),
        r("utenteAbitudiniAlimentariV2", R::Libera),
        r("timeQuadriTrasferteV2", R::Libera),
        r("SibeChat", R::SibeConsenso),
        r("privacySibe", R::Sibe),
        r("HRorariUtenteV2", R::Personale),
        r("RsppHome2", R::Archivio),
        r("GestioneIncarichi", R::Personale),
        r("RevisioneArchivista", R::RevisioneArchivio),
        r("GestioneCucine", R::Amministratore),
        r("TimeQuadriAssenzeV2", R::Libera),
        r("MieiDocumenti", R::Libera),
        r("GestioneListe", R::Amministratore),
        r("GestioneAbbonamenti", R::Amministratore),
        r("AggiornamentiNormativi", R::Amministratore),
        r("ProfiloAzienda", R::ProfiloAzienda),
        r("CreaAzienda", R::Amministratore),
    };
}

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
    QSet<QString> inAttesa;
    core::Subscription record;
    core::Subscription cucine;
    bool controlloProgrammato = false;
    bool installata = false;
};

GuardiaInAttesa &guardia() {
    static GuardiaInAttesa g;
    return g;
}

void ricontrolla() {
    GuardiaInAttesa &g = guardia();
    g.controlloProgrammato = false;
    if (!g.installata || g.inAttesa.isEmpty())
        return;
    for (auto it = g.inAttesa.begin(); it != g.inAttesa.end();) {
        if (decisioneAccessoCorrente(*it) != DecisioneAccesso::Attendi)
            it = g.inAttesa.erase(it);
        else
            ++it;
    }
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
    QMetaObject::invokeMethod(
        &CucineAziende::instance(), [] { ricontrolla(); }, Qt::QueuedConnection);
}

} // namespace

const QList<AccessoRotta> &tabellaAccessoRotte() {
    static const QList<AccessoRotta> tabella = costruisciTabella();
    return tabella;
}

std::optional<RegolaRotta> regolaDiRotta(const QString &nomeRotta) {
    for (const AccessoRotta &a : tabellaAccessoRotte()) {
        if (a.nomeRotta == nomeRotta)
            return a.regola;
    }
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
    return false;
}

DecisioneAccesso decisioneAccessoCorrente(const QString &nomeRotta) {
    const std::optional<RegolaRotta> regola = regolaDiRotta(nomeRotta);
    // A route nobody gave a rule is refused: forgetting one must not open it.
    if (!regola)
        return DecisioneAccesso::Rifiuta;
    if (*regola == R::Libera)
        return DecisioneAccesso::Consenti;
    if (!currentUserRecord())
        return DecisioneAccesso::Attendi;
    if (leggeCucine(*regola) && !CucineAziende::instance().mappaCaricata())
        return DecisioneAccesso::Attendi;
    return regolaSoddisfattaCorrente(*regola) ? DecisioneAccesso::Consenti
                                              : DecisioneAccesso::Rifiuta;
}

QString rottaRifiuto() {
    return QStringLiteral("_initialize");
}

QString rottaRifiuto(RegolaRotta regola) {
    // Only the missing consent leads to the consent page; a user who may not
    // use the assistant at all is refused there too.
    if (regola == R::SibeConsenso && vedeSibeCorrente())
        return QStringLiteral("privacySibe");
    return rottaRifiuto();
}

void installaAccessoRotte() {
    GuardiaInAttesa &g = guardia();
    g.installata = true;
    // Let go of a previous start's streams first: a shared stream still held
    // would keep following the previous sign-in service.
    g.record.reset();
    g.cucine.reset();
    navHooks().roleRedirect = [](const QString &nomeRotta) -> std::optional<QString> {
        // A user held on the privacy notice reaches nothing else.
        const QString informativa = QString::fromLatin1(kRottaInformativa);
        if (informativaObbligata() && nomeRotta != informativa)
            return informativa;
        if (decisioneAccessoCorrente(nomeRotta) == DecisioneAccesso::Rifiuta)
            return rottaRifiuto(regolaDiRotta(nomeRotta).value_or(R::Libera));
        return std::nullopt;
    };
    navHooks().roleDecisionPending = [](const QString &nomeRotta) {
        if (informativaObbligata() ||
            decisioneAccessoCorrente(nomeRotta) != DecisioneAccesso::Attendi)
            return false;
        // Decided when the record or the map arrives.
        guardia().inAttesa.insert(nomeRotta);
        return true;
    };
    g.record = utenteCorrenteRecordStream().subscribe(
        [](const std::optional<UsersRecord> &) { programmaControllo(); });
    g.cucine = CucineAziende::instance().aggiungiAscoltatore([] { programmaControllo(); });
}

void disinstallaAccessoRotte() {
    GuardiaInAttesa &g = guardia();
    g.installata = false;
    g.inAttesa.clear();
    g.record.reset();
    g.cucine.reset();
    navHooks().roleRedirect = nullptr;
    navHooks().roleDecisionPending = nullptr;
}

} // namespace orv
