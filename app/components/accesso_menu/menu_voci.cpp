/*
 * Builds the navigation menu of the signed-in user. Texts, icons and routes come from the route
 * table through voceMenu(), while the role rules on the current record decide which sections and
 * entries appear. The list is a snapshot of the moment it is built, but the assistant's route name
 * and the warning dot are functions, evaluated when the entry is used. The entries for profile,
 * privacy notice and signing out are built apart from the sections.
 */
#include "components/accesso_menu/menu_voci.h"

#include "backend/backend.h"
#include "components/accesso_menu/accesso_menu.h"
#include "components/cucine_aziende/cucine_aziende.h"
#include "platform/core/stream_ops.h"
#include "tessel_flow/router/rotte.h"

#include <QDebug>

namespace orv {

VoceNav voceMenu(const char *id) {
    VoceNav v;
    v.id = QString::fromLatin1(id);
    // Set before the lookup so that an entry with an unknown id can still be asked for its route:
    // it answers with an empty string, whereas calling an empty std::function would throw.
    v.nomeRotta = [] { return QString(); };
    v.percorso = [] { return QString(); };
    const std::optional<VoceConRotta> trovata = voceMenuRotta(v.id);
    if (!trovata) {
        // The menu tests check every entry against the table.
        qWarning().noquote() << QStringLiteral("Menu entry without a route: %1").arg(v.id);
        return v;
    }
    v.etichetta = trovata->voce->etichetta;
    v.icona = trovata->voce->icona;
    v.tipoPending = trovata->voce->tipoPending;
    const QString r = trovata->rotta->nome;
    const QString p = trovata->rotta->percorso;
    v.nomeRotta = [r] { return r; };
    v.percorso = [p] { return p; };
    return v;
}

VoceNav voceSibe() {
    VoceNav sibe = voceMenu("sibe");
    // The chat's route name is taken once, before this function replaces the one that supplies it.
    // The consent is read at each call, so consenting changes the target without rebuilding the
    // menu; with no record the target is the consent page.
    sibe.nomeRotta = [chat = sibe.nomeRotta()] {
        const std::optional<UsersRecord> record = currentUserRecord();
        return record && record->consensoSibe() ? chat : QString::fromLatin1(kRottaConsensoSibe);
    };
    return sibe;
}

namespace {

// The managers' entries.
bool vediVociQuadro() {
    // Tested first because it overrides the grade and the roles below.
    if (soloMedicoCorrente())
        return false;
    const std::optional<UsersRecord> record = currentUserRecord();
    // A record with grado 2 is enough by itself; with grado 1 and no external figure, the
    // personnel role decides.
    if (haFiguraEsternaCorrente() || (record && record->grado() >= 2))
        return true;
    return haMansionePersonaleCorrente();
}

} // namespace

QList<SezioneNav> sezioniNavCorrenti(int pendingTotale) {
    QList<SezioneNav> sezioni;

    SezioneNav lavoro{QStringLiteral("Il mio lavoro"), {}};
    lavoro.voci << voceMenu("richieste");
    lavoro.voci << voceMenu("storico");
    if (haMensaCorrente())
        lavoro.voci << voceMenu("mensa");
    if (vedeSibeCorrente()) {
        lavoro.voci << voceSibe();
    }
    sezioni << lavoro;

    // Computed once and used by two sections: the reduced HR section and the evaluations.
    const bool quadro = vediVociQuadro();
    if (haMansionePersonaleCorrente()) {
        SezioneNav hr{QStringLiteral("Quadri / HR"), {}};
        hr.voci << voceMenu("personale");
        hr.voci << voceMenu("staffTree");
        hr.voci << voceMenu("timbrature");
        hr.voci << voceMenu("assenze");
        hr.voci << voceMenu("pasti");
        hr.voci << voceMenu("parametri");
        hr.voci << voceMenu("gestioneIncarichi");
        sezioni << hr;
    } else if (quadro) {
        // Managers without the personnel role get the absences alone.
        sezioni << SezioneNav{QStringLiteral("Quadri / HR"), {voceMenu("assenze")}};
    }

    // Pending requests open this section to users who are not managers: with pendingTotale 3 and
    // quadro false the four entries still appear.
    if (quadro || pendingTotale > 0) {
        SezioneNav valutazioni{QStringLiteral("Valutazioni"), {}};
        valutazioni.voci << voceMenu("valutaTimbratura");
        valutazioni.voci << voceMenu("valutaPermesso");
        valutazioni.voci << voceMenu("valutaFerie");
        valutazioni.voci << voceMenu("valutaTrasferte");
        sezioni << valutazioni;
    }

    if (haFiguraEsternaCorrente() || haMansionePersonaleCorrente()) {
        SezioneNav rspp{QStringLiteral("RSPP"), {}};
        if (haFiguraEsternaCorrente())
            rspp.voci << voceMenu("rspp");
        // With the outer condition this gives the same test as profiloAziendaCorrente() in
        // accesso_rotte.cpp. Keep the two in step, or the menu would offer a route that the guard
        // refuses.
        if (!soloMedicoCorrente())
            rspp.voci << voceMenu("profiloAzienda");
        sezioni << rspp;
    }

    if (soloDatoreCorrente())
        sezioni << SezioneNav{QStringLiteral("Datore di lavoro"), {voceMenu("laMiaAzienda")}};

    if (puoAprireMenuCucinaCorrente()) {
        SezioneNav cucina{QStringLiteral("Cucina"), {}};
        cucina.voci << voceMenu("chefMenu");
        cucina.voci << voceMenu("chefCreaPiatto");
        cucina.voci << voceMenu("chefClienti");
        cucina.voci << voceMenu("chefOrdini");
        sezioni << cucina;
    }

    if (isAmministratoreCorrente()) {
        SezioneNav gestore{etichettaMansione(QStringLiteral("Amministratore")), {}};
        gestore.voci << voceMenu("creaAzienda");
        gestore.voci << voceMenu("abbonamenti");
        VoceNav normativi = voceMenu("aggiornamentiNormativi");
        // Only the function is stored: the query is set up when the dot's source is asked for, not
        // while the menu is being built.
        normativi.avviso = [] { return badgeControlloScaduto(); };
        gestore.voci << normativi;
        sezioni << gestore;
    }
    return sezioni;
}

VoceNav voceProfilo() {
    return voceMenu("profilo");
}

VoceNav voceInformativa() {
    return voceMenu("informativa");
}

VoceNav voceEsci() {
    // Unlike the entries of voceMenu(), this one leaves nomeRotta and percorso as empty functions,
    // so test them before calling.
    VoceNav v;
    v.id = QStringLiteral("esci");
    v.etichetta = QStringLiteral("Esci");
    v.icona = QStringLiteral("logout");
    return v;
}

core::Stream<bool> badgeControlloScaduto() {
    QueryOptions options;
    options.queryBuilder = [](db::Query q) {
        return q.where("azienda", db::Op::Equal, db::Value(QStringLiteral("TUTTE")));
    };
    options.singleRecord = true;
    return core::map(queryListeRecord(options), [](const QList<ListeRecord> &records) {
        // The emptiness test must come first, since first() needs a non-empty list.
        return !records.isEmpty() && records.first().controlloNormativoScaduto();
    });
}

} // namespace orv
