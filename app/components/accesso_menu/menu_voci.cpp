#include "components/accesso_menu/menu_voci.h"

#include "backend/backend.h"
#include "components/accesso_menu/accesso_menu.h"
#include "components/cucine_aziende/cucine_aziende.h"
#include "platform/core/stream_ops.h"

namespace orv {

namespace {

VoceNav voce(const char *id, const char *etichetta, const char *icona, const char *rotta,
             const char *percorso, std::optional<QString> tipoPending = std::nullopt) {
    VoceNav v;
    v.id = QString::fromUtf8(id);
    v.etichetta = QString::fromUtf8(etichetta);
    v.icona = QString::fromUtf8(icona);
    const QString r = QString::fromUtf8(rotta);
    const QString p = QString::fromUtf8(percorso);
    v.nomeRotta = [r] { return r; };
    v.percorso = [p] { return p; };
    v.tipoPending = std::move(tipoPending);
    return v;
}

const char kIconaMensa[] = "own1:E803";
const char kIconaTimbratura[] = "own2:E802";
const char kIconaPermesso[] = "own2:E800";
const char kIconaFerie[] = "own2:E807";
const char kIconaGruppo[] = "fa:F0C0";
const char kIconaElenco[] = "fa:F0CB";

// The managers' entries.
bool vediVociQuadro() {
    if (soloMedicoCorrente())
        return false;
    const std::optional<UsersRecord> record = currentUserRecord();
    if (haFiguraEsternaCorrente() || (record && record->grado() >= 2))
        return true;
    return haMansionePersonaleCorrente();
}

VoceNav voceAssenze() {
    return voce("assenze", "Assenze", "event_busy", "TimeQuadriAssenzeV2", "/timeQuadriAssenzeV2");
}

} // namespace

QList<SezioneNav> sezioniNavCorrenti(int pendingTotale) {
    QList<SezioneNav> sezioni;

    SezioneNav lavoro{QStringLiteral("Il mio lavoro"), {}};
    lavoro.voci << voce("richieste", "Le mie richieste", "event_note", "timeCalendarioV2",
                        "/timeCalendarioV2");
    lavoro.voci << voce("storico", "Storico timbrature", "history", "timeStoricoTimbratureV2",
                        "/timeStoricoTimbratureV2");
    if (haMensaCorrente())
        lavoro.voci << voce("mensa", "Mensa", kIconaMensa, "mensaHomeV2", "/mensaHomeV2");
    if (vedeSibeCorrente()) {
        VoceNav sibe = voce("sibe", "Sibe", "auto_awesome", "SibeChat", "/sibeChat");
        sibe.nomeRotta = [] {
            const std::optional<UsersRecord> record = currentUserRecord();
            return record && record->consensoSibe() ? QStringLiteral("SibeChat")
                                                    : QStringLiteral("privacySibe");
        };
        lavoro.voci << sibe;
    }
    sezioni << lavoro;

    const bool quadro = vediVociQuadro();
    if (haMansionePersonaleCorrente()) {
        SezioneNav hr{QStringLiteral("Quadri / HR"), {}};
        hr.voci << voce("personale", "Personale", kIconaGruppo, "hRDipendentiSearchV2",
                        "/hRDipendentiSearchV2");
        hr.voci << voce("staffTree", "Staff Tree", "account_tree", "hRStaffTreeV2",
                        "/hRStaffTreeV2");
        hr.voci << voce("timbrature", "Timbrature", kIconaTimbratura, "timeHRTimbratureV2",
                        "/timeHRTimbratureV2");
        hr.voci << voceAssenze();
        hr.voci << voce("pasti", "Pasti", kIconaMensa, "listaPastiV2", "/listaPastiV2");
        hr.voci << voce("parametri", "Parametri azienda", "settings", "timeHRsettingV2",
                        "/timeHRsettingV2");
        hr.voci << voce("gestioneIncarichi", "Gestione incarichi", "admin_panel_settings",
                        "GestioneIncarichi", "/gestioneIncarichi");
        sezioni << hr;
    } else if (quadro) {
        sezioni << SezioneNav{QStringLiteral("Quadri / HR"), {voceAssenze()}};
    }

    if (quadro || pendingTotale > 0) {
        SezioneNav valutazioni{QStringLiteral("Valutazioni"), {}};
        valutazioni.voci << voce("valutaTimbratura", "Valuta Timbratura", kIconaTimbratura,
                                 "timeQuadriTimbratureV2", "/timeQuadriTimbratureV2",
                                 QStringLiteral("timbratura"));
        valutazioni.voci << voce("valutaPermesso", "Valuta Permesso", kIconaPermesso,
                                 "timeQuadriPermessiV2", "/timeQuadriPermessiV2",
                                 QStringLiteral("permesso"));
        valutazioni.voci << voce("valutaFerie", "Valuta Ferie", kIconaFerie, "timeQuadriFerieV2",
                                 "/timeQuadriFerieV2", QStringLiteral("ferie"));
        valutazioni.voci << voce("valutaTrasferte", "Valuta Trasferte", "fire_truck",
                                 "timeQuadriTrasferteV2", "/timeQuadriTrasferteV2",
                                 QStringLiteral("trasferta"));
        sezioni << valutazioni;
    }

    if (haFiguraEsternaCorrente() || haMansionePersonaleCorrente()) {
        SezioneNav rspp{QStringLiteral("RSPP"), {}};
        if (haFiguraEsternaCorrente())
            rspp.voci << voce("rspp", "Archivio documenti", "settings", "RsppHome2", "/rsppHome2");
        if (!soloMedicoCorrente())
            rspp.voci << voce("profiloAzienda", "Profilo azienda", "business", "ProfiloAzienda",
                              "/profiloAzienda");
        sezioni << rspp;
    }

    if (soloDatoreCorrente())
        sezioni << SezioneNav{
            QStringLiteral("Datore di lavoro"),
            {voce("laMiaAzienda", "La mia azienda", "shield", "RsppHome2", "/rsppHome2")}};

    if (puoAprireMenuCucinaCorrente()) {
        SezioneNav cucina{QStringLiteral("Cucina"), {}};
        cucina.voci << voce("chefMenu", "Menu", "menu_book", "ChefMenuV2", "/ChefMenuV2");
        cucina.voci << voce("chefCreaPiatto", "Crea Piatto", kIconaMensa, "ChefCreaPiattoV2",
                            "/ChefCreaPiattoV2");
        cucina.voci << voce("chefClienti", "Utenti da Servire", kIconaGruppo, "ChefListaClientiV2",
                            "/ChefListaClientiV2");
        cucina.voci << voce("chefOrdini", "Lista Ordini", kIconaElenco, "ChefListaOrdiniV2",
                            "/ChefListaOrdiniV2");
        sezioni << cucina;
    }

    if (isAmministratoreCorrente()) {
        SezioneNav gestore{etichettaMansione(QStringLiteral("Amministratore")), {}};
        gestore.voci << voce("creaAzienda", "Crea azienda", "domain_add", "CreaAzienda",
                             "/creaAzienda");
        gestore.voci << voce("abbonamenti", "Abbonamenti e attivazioni", "badge",
                             "GestioneAbbonamenti", "/gestioneAbbonamenti");
        VoceNav normativi = voce("aggiornamentiNormativi", "Aggiornamenti normativi", "gavel",
                                 "AggiornamentiNormativi", "/aggiornamentiNormativi");
        normativi.avviso = [] { return badgeControlloScaduto(); };
        gestore.voci << normativi;
        sezioni << gestore;
    }
    return sezioni;
}

VoceNav voceProfilo() {
    return voce("profilo", "Profilo e impostazioni", "person_outline", "utenteHomeV2",
                "/utenteHomeV2");
}

VoceNav voceInformativa() {
    return voce("informativa", "Informativa privacy", "privacy", "utentePrivacyV2",
                "/utentePrivacyV2");
}

VoceNav voceEsci() {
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
        return !records.isEmpty() && records.first().controlloNormativoScaduto();
    });
}

} // namespace orv
