#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

namespace orv {

// The role rule a route needs. A page reached from a menu entry, and the
// sub-pages it opens, need that entry's rule.
enum class RegolaRotta {
    Libera,            // any user (the sign-in requirement is the router's)
    Mensa,             // haMensaCorrente
    Sibe,              // vedeSibeCorrente
    SibeConsenso,      // vedeSibeCorrente and the assistant's consent given
    Personale,         // haMansionePersonaleCorrente
    Archivio,          // haFiguraEsternaCorrente or soloDatoreCorrente
    ProfiloAzienda,    // the "Profilo azienda" entry
    RevisioneArchivio, // reached from the archive and from the company profile
    Cucina,            // puoAprireMenuCucinaCorrente
    Amministratore,    // isAmministratoreCorrente
};

// One entry of the menus: the desktop column and the bottom sheet show it
// alike; each menu decides where and to whom.
struct VoceMenuRotta {
    // The entry's name in the menus ("nav_" + id in the column).
    QString id;
    QString etichetta;
    // A name of the icon table.
    QString icona;
    // "timbratura", "permesso", "ferie" or "trasferta" on the four approval
    // entries that show a pending count.
    std::optional<QString> tipoPending;
};

// How a notification that names a page carries one of its parameters.
enum class TipoParametroNotifica {
    Testo,
    Intero,
    DataOra,
    InfoUtenti,
    App2Menu,
    App2Ordini,
    Users,
    UsersRef
};

struct ParametroNotifica {
    QString nome;
    TipoParametroNotifica tipo;
};

// Everything the program knows of one route but its page, which the route
// table of the router (app/tessel_flow/router/routes/) builds by name.
struct DescrizioneRotta {
    QString nome;
    QString percorso;
    RegolaRotta regola = RegolaRotta::Libera;
    // Needs a signed-in account to open.
    bool richiedeAccesso = true;
    QList<VoceMenuRotta> voci;
    // The kinds of opened notification ("type") that lead here.
    QStringList tipiNotifica;
    // Whether a notification that names this page may open it, and the
    // parameters it reads from that notification.
    bool apribileDaNotifica = false;
    QList<ParametroNotifica> parametriNotifica;
};

// Every route, in the router's order ("/" first).
const QList<DescrizioneRotta> &tabellaRotte();
// The route of that name; nullptr for a name that is no route.
const DescrizioneRotta *descrizioneRotta(QStringView nome);

struct VoceConRotta {
    const VoceMenuRotta *voce = nullptr;
    const DescrizioneRotta *rotta = nullptr;
};
// The menu entry of that id and the route it opens; none for an unknown id.
std::optional<VoceConRotta> voceMenuRotta(QStringView id);

// The route an opened notification of that kind leads to; nullptr for an
// unknown kind.
const DescrizioneRotta *rottaDiNotifica(QStringView tipo);

// The assistant's consent page: shown instead of the chat until the user
// consents.
inline constexpr char kRottaConsensoSibe[] = "privacySibe";

} // namespace orv
