/*
 * Holds the table of the app's routes and answers lookups by route name, menu entry id and
 * notification type. Each row is built by a chain of calls on a temporary Rotta, which turns into
 * a DescrizioneRotta as it is appended. The table is made on the first lookup and does not change
 * afterwards, so the pointers handed out stay valid. Every lookup scans from the top and takes the
 * first match, so names, entry ids and notification types must each be unique across the rows.
 */
#include "tessel_flow/router/rotte.h"

#include <utility>

namespace orv {

namespace {

using R = RegolaRotta;
using T = TipoParametroNotifica;

// One row of the table: the name, path and rule are required, the rest is
// added where the route has it.
class Rotta {
public:
    // The path is given in full because it cannot be derived from the name: SibeChat lives at
    // /sibeChat and sendGridEmail at /TestSendGridEmail. Both are read as Latin-1, so keep them to
    // plain ASCII.
    Rotta(const char *nome, const char *percorso, RegolaRotta regola) {
        m_d.nome = QString::fromLatin1(nome);
        m_d.percorso = QString::fromLatin1(percorso);
        m_d.regola = regola;
    }
    // Lifts the sign-in requirement, which is separate from the role rule: utenteCambioEmailV2 is
    // R::Libera too but does not call this. Like the other chain steps it works only on a
    // temporary and returns that same object, so a row must be used within its own statement.
    Rotta &&senzaAccesso() && {
        m_d.richiedeAccesso = false;
        return std::move(*this);
    }
    // Can be called more than once; entries keep the order of the calls. The label is read as
    // UTF-8, so it may hold accented letters, unlike the id and icon.
    Rotta &&voce(const char *id, const char *etichetta, const char *icona,
                 const char *tipoPending = nullptr) && {
        VoceMenuRotta v;
        v.id = QString::fromLatin1(id);
        v.etichetta = QString::fromUtf8(etichetta);
        v.icona = QString::fromLatin1(icona);
        // Without a pending type the field keeps its default; building a QString from the null
        // pointer would set it explicitly.
        if (tipoPending)
            v.tipoPending = QString::fromLatin1(tipoPending);
        m_d.voci << v;
        return std::move(*this);
    }
    // Lists the notification types that lead to this route. It does not mark the route as openable
    // from a notification; daNotifica does that, so rows with types call both.
    Rotta &&notifiche(std::initializer_list<const char *> tipi) && {
        for (const char *t : tipi)
            m_d.tipiNotifica << QString::fromLatin1(t);
        return std::move(*this);
    }
    // Calling this with no arguments still matters: it sets the flag and declares no parameters.
    // Each pair gives a parameter's name and the kind its value is to be read as.
    Rotta &&daNotifica(std::initializer_list<std::pair<const char *, T>> parametri = {}) && {
        m_d.apribileDaNotifica = true;
        for (const auto &[nome, tipo] : parametri)
            m_d.parametriNotifica << ParametroNotifica{QString::fromLatin1(nome), tipo};
        return std::move(*this);
    }
    // Moves the description out, so the Rotta is spent afterwards; restricting it to temporaries
    // prevents a second use of a named one.
    operator DescrizioneRotta() && { return std::move(m_d); }

private:
    DescrizioneRotta m_d;
};

QList<DescrizioneRotta> costruisciTabella() {
    // Shared by the three routes that take the same whole-number parameter, so its name and kind
    // cannot drift apart between them.
    const std::pair<const char *, T> statoPagina{"statoPagina", T::Intero};
    QList<DescrizioneRotta> t;
    t << Rotta("_initialize", "/", R::Libera).senzaAccesso();
    t << Rotta("utenteLogin", "/utenteLogin", R::Libera).senzaAccesso().daNotifica();
    // Whatever the notification holds, the dish page opens without a dish to copy.
    t << Rotta("ChefCreaPiattoV2", "/ChefCreaPiattoV2", R::Cucina)
             .voce("chefCreaPiatto", "Crea Piatto", "own1:E803")
             .daNotifica();
    t << Rotta("mensaOrdinaProdottoV2", "/mensaOrdinaProdottoV2", R::Mensa)
             .daNotifica({{"prodottoSelezionatoDaMenu", T::App2Menu}});
    t << Rotta("mensaListaOrdiniV2", "/mensaListaOrdiniV2", R::Mensa).daNotifica();
    t << Rotta("ChefListaOrdiniV2", "/ChefListaOrdiniV2", R::Cucina)
             .voce("chefOrdini", "Lista Ordini", "fa:F0CB")
             .daNotifica();
    t << Rotta("ChefListaClientiV2", "/ChefListaClientiV2", R::Cucina)
             .voce("chefClienti", "Utenti da Servire", "fa:F0C0")
             .daNotifica();
    // Parameter names are tied to their own row and may repeat elsewhere:
    // infoUtenteHRModCredenziali appears on both HRCredenzialiUtenteV2 and HRorariUtenteV2.
    t << Rotta("ChefPopUp", "/ChefPopUp", R::Cucina)
             .daNotifica({{"ordineClienteGiornataDataMenu", T::DataOra},
                          {"ordineClienteGiornataIdUser", T::Intero},
                          {"statoCarrello", T::Intero},
                          {"documentoListaUtenti", T::InfoUtenti},
                          {"nomeUtente", T::Testo}});
    t << Rotta("mensaAnnullaOrdineV2", "/mensaAnnullaOrdineV2", R::Mensa)
             .daNotifica({{"prodottoSelezionatoDaListaOrdini", T::App2Ordini}});
    t << Rotta("ChefModificaProdotto", "/ChefModificaProdotto", R::Cucina)
             .daNotifica({{"prodottoSelezionatoDaChef", T::App2Menu}});
    t << Rotta("ChefMenuV2", "/ChefMenuV2", R::Cucina)
             .voce("chefMenu", "Menu", "menu_book")
             .daNotifica();
    t << Rotta("HRCredenzialiUtenteV2", "/HRCredenzialiUtenteV2", R::Personale)
             .daNotifica({{"infoUtenteHRModCredenziali", T::InfoUtenti}});
    t << Rotta("utenteResetPasswordV2", "/utenteResetPasswordV2", R::Libera)
             .senzaAccesso()
             .daNotifica({statoPagina});
    t << Rotta("utenteCambioEmailV2", "/utenteCambioEmailV2", R::Libera).daNotifica({statoPagina});
    // Approvals are open to every user: the server decides what each one sees.
    t << Rotta("timeQuadriPermessiV2", "/timeQuadriPermessiV2", R::Libera)
             .voce("valutaPermesso", "Valuta Permesso", "own2:E800", "permesso")
             .notifiche({"richiesta", "approvazione_permessi", "rifiuto_permessi"})
             .daNotifica();
    // Takes only the type "timbratura"; the approval and refusal types for it belong to
    // timeCalendarioV2, whereas the ones for ferie and permessi sit on the same row as the
    // request.
    t << Rotta("timeQuadriTimbratureV2", "/timeQuadriTimbratureV2", R::Libera)
             .voce("valutaTimbratura", "Valuta Timbratura", "own2:E802", "timbratura")
             .notifiche({"timbratura"})
             .daNotifica();
    t << Rotta("utentePrivacyV2", "/utentePrivacyV2", R::Libera)
             .voce("informativa", "Informativa privacy", "privacy")
             .daNotifica({statoPagina});
    t << Rotta("timeQuadriFerieV2", "/timeQuadriFerieV2", R::Libera)
             .voce("valutaFerie", "Valuta Ferie", "own2:E807", "ferie")
             .notifiche({"ferie", "approvazione_ferie", "rifiuto_ferie"})
             .daNotifica();
    // Reached by its route only; sends nothing.
    t << Rotta("sendGridEmail", "/TestSendGridEmail", R::Libera).daNotifica();
    t << Rotta("listaPastiV2", "/listaPastiV2", R::Personale)
             .voce("pasti", "Pasti", "own1:E803")
             .daNotifica();
    t << Rotta("HRGestioneUtenteV2", "/HRGestioneUtenteV2", R::Personale)
             .daNotifica({{"infoUtentiHRGestDipendente", T::InfoUtenti}});
    t << Rotta("HRabitudiniAlimentariV2", "/HRabitudiniAlimentariV2", R::Personale)
             .daNotifica({{"utenteInfoHRDieta", T::InfoUtenti}});
    t << Rotta("hRDipendentiSearchV2", "/hRDipendentiSearchV2", R::Personale)
             .voce("personale", "Personale", "fa:F0C0")
             .daNotifica();
    // The reference and the document are two separate parameters of different kinds, UsersRef and
    // Users; HRConfermaResponsabileV2 follows the same pattern under other names.
    t << Rotta("HRConfermaQuadroV2", "/HRConfermaQuadroV2", R::Personale)
             .daNotifica({{"ricevoUtente", T::InfoUtenti},
                          {"ricevoQuadroRef", T::UsersRef},
                          {"ricevoQuadro", T::Users}});
    t << Rotta("HRConfermaResponsabileV2", "/HRConfermaResponsabileV2", R::Personale)
             .daNotifica({{"ricevoUtente", T::InfoUtenti},
                          {"ricevoResponsabileRef", T::UsersRef},
                          {"ricevoResponsabile", T::Users}});
    t << Rotta("timeHRsettingV2", "/timeHRsettingV2", R::Personale)
             .voce("parametri", "Parametri azienda", "settings")
             .daNotifica();
    t << Rotta("timeHRTimbratureV2", "/timeHRTimbratureV2", R::Personale)
             .voce("timbrature", "Timbrature", "own2:E802")
             .daNotifica();
    t << Rotta("hRStaffTreeV2", "/hRStaffTreeV2", R::Personale)
             .voce("staffTree", "Staff Tree", "account_tree")
             .daNotifica();
    t << Rotta("utenteHomeV2", "/utenteHomeV2", R::Libera)
             .voce("profilo", "Profilo e impostazioni", "person_outline")
             .daNotifica();
    t << Rotta("timeHomeV2", "/timeHomeV2", R::Libera).daNotifica();
    t << Rotta("timeCalendarioV2", "/timeCalendarioV2", R::Libera)
             .voce("richieste", "Le mie richieste", "event_note")
             .notifiche({"approvazione_timbratura", "rifiuto_timbratura"})
             .daNotifica();
    t << Rotta("timeStoricoTimbratureV2", "/timeStoricoTimbratureV2", R::Libera)
             .voce("storico", "Storico timbrature", "history")
             .daNotifica();
    t << Rotta("mensaHomeV2", "/mensaHomeV2", R::Mensa)
             .voce("mensa", "Mensa", "own1:E803")
             .daNotifica();
    t << Rotta("utenteAbitudiniAlimentariV2", "/utenteAbitudiniAlimentariV2", R::Libera)
             .daNotifica();
    t << Rotta("timeQuadriTrasferteV2", "/timeQuadriTrasferteV2", R::Libera)
             .voce("valutaTrasferte", "Valuta Trasferte", "fire_truck", "trasferta")
             .daNotifica();
    // Until the user consents the entry opens kRottaConsensoSibe instead.
    t << Rotta("SibeChat", "/sibeChat", R::SibeConsenso)
             .voce("sibe", "Sibe", "auto_awesome")
             .daNotifica();
    // The name comes from the shared constant, so code that refers to the consent page by it stays
    // in step. Its rule is R::Sibe and not the R::SibeConsenso of SibeChat: the page where consent
    // is given must not itself depend on consent.
    t << Rotta(kRottaConsensoSibe, "/privacySibe", R::Sibe).daNotifica();
    t << Rotta("HRorariUtenteV2", "/HRorariUtenteV2", R::Personale)
             .daNotifica({{"infoUtenteHRModCredenziali", T::InfoUtenti}});
    // Two entries open this one route, so code that must tell them apart has to go by the entry
    // id, not by the route.
    t << Rotta("RsppHome2", "/rsppHome2", R::Archivio)
             .voce("rspp", "Archivio documenti", "settings")
             .voce("laMiaAzienda", "La mia azienda", "shield")
             .daNotifica();
    // From this row on no route calls daNotifica, so the flag keeps its default; a new row needs
    // the call to be marked as openable from a notification.
    t << Rotta("GestioneIncarichi", "/gestioneIncarichi", R::Personale)
             .voce("gestioneIncarichi", "Gestione incarichi", "admin_panel_settings");
    t << Rotta("RevisioneArchivista", "/revisioneArchivista", R::RevisioneArchivio);
    t << Rotta("GestioneCucine", "/gestioneCucine", R::Amministratore);
    // Open to every user: the server decides whose absences each one sees.
    t << Rotta("TimeQuadriAssenzeV2", "/timeQuadriAssenzeV2", R::Libera)
             .voce("assenze", "Assenze", "event_busy");
    t << Rotta("MieiDocumenti", "/mieiDocumenti", R::Libera);
    // Has no menu entry, so voceMenuRotta cannot lead here; it is found by its name only.
    t << Rotta("GestioneListe", "/gestioneListe", R::Amministratore);
    t << Rotta("GestioneAbbonamenti", "/gestioneAbbonamenti", R::Amministratore)
             .voce("abbonamenti", "Abbonamenti e attivazioni", "badge");
    t << Rotta("AggiornamentiNormativi", "/aggiornamentiNormativi", R::Amministratore)
             .voce("aggiornamentiNormativi", "Aggiornamenti normativi", "gavel");
    t << Rotta("ProfiloAzienda", "/profiloAzienda", R::ProfiloAzienda)
             .voce("profiloAzienda", "Profilo azienda", "business");
    t << Rotta("CreaAzienda", "/creaAzienda", R::Amministratore)
             .voce("creaAzienda", "Crea azienda", "domain_add");
    return t;
}

} // namespace

// The local static is built once, on the first call, even if several threads arrive together, and
// then lives until the process ends. The lookups below return pointers into it, which would dangle
// if the list were ever rebuilt or appended to.
const QList<DescrizioneRotta> &tabellaRotte() {
    static const QList<DescrizioneRotta> tabella = costruisciTabella();
    return tabella;
}

// The comparison is exact, including case: "SibeChat" is found, "sibeChat" gives nullptr. Callers
// must not delete the result.
const DescrizioneRotta *descrizioneRotta(QStringView nome) {
    for (const DescrizioneRotta &d : tabellaRotte()) {
        if (d.nome == nome)
            return &d;
    }
    return nullptr;
}

// Gives the entry together with the route that owns it, because the entry alone does not say where
// it leads: "laMiaAzienda" gives the second entry of RsppHome2 and that route. An unknown id gives
// nothing.
std::optional<VoceConRotta> voceMenuRotta(QStringView id) {
    for (const DescrizioneRotta &d : tabellaRotte()) {
        for (const VoceMenuRotta &v : d.voci) {
            if (v.id == id)
                return VoceConRotta{&v, &d};
        }
    }
    return std::nullopt;
}

// Matches the whole type, not a part of it: "rifiuto_ferie" leads to timeQuadriFerieV2 and
// "approvazione_timbratura" to timeCalendarioV2. A type that no row lists gives nullptr, so
// callers need a fallback.
const DescrizioneRotta *rottaDiNotifica(QStringView tipo) {
    for (const DescrizioneRotta &d : tabellaRotte()) {
        if (d.tipiNotifica.contains(tipo))
            return &d;
    }
    return nullptr;
}

} // namespace orv
