/*
 * Decides what a request row shows and whether it matches a search. Saved kind names pass through
 * tipoDa, and the kind selects the two fields of the row. testoCercabile joins those fields with
 * the kind's label and the protocol texts into one normalized string, which corrisponde tests
 * against the words of the query. filtra applies the kind first and the text after it, and keeps
 * no state between calls.
 */
#include "time_utenti/richieste/logica_ricerca_richieste.h"

#include "tessel_flow/utils/date_format.h"
#include "time_utenti/malattia/logica_malattia.h"

#include <QRegularExpression>
#include <QStringList>

namespace orv {

namespace {

// Absences of these kinds are counted by the hour, and shown with their time.
bool aOre(const QString &tipoAssenza) {
    // Exact comparison, capitals included: a kind spelled differently is shown by the day.
    return tipoAssenza == QLatin1String("Legge 104/92") ||
           tipoAssenza == QLatin1String("Congedo parentale");
}

CampoRiga data(const std::optional<QDateTime> &d, const QString &formato) {
    return CampoRiga{d, std::nullopt, formato};
}

// Dates go in through dataCercabile, not in the row's own format, so they can be found in more
// spellings than the one shown.
void aggiungiCampo(QStringList &parti, const CampoRiga &campo) {
    if (campo.data)
        parti.append(dataCercabile(*campo.data));
    if (campo.testo)
        parti.append(*campo.testo);
}

} // namespace

const QList<TipoRiga> &tipiRiga() {
    // Fixes the order of the pills in the search bar, which also maps positions back to kinds
    // through this list.
    static const QList<TipoRiga> tipi{TipoRiga::ferie, TipoRiga::permesso, TipoRiga::timbratura,
                                      TipoRiga::assenza, TipoRiga::trasferta};
    return tipi;
}

QString CampoRiga::mostrato() const {
    // Text wins over the date, so the format doesn't matter for a field that carries text.
    if (testo)
        return *testo;
    return dateTimeFormat(formato, data);
}

std::optional<TipoRiga> tipoDa(const QString &tipoSalvato) {
    if (tipoSalvato == QLatin1String("ferie"))
        return TipoRiga::ferie;
    if (tipoSalvato == QLatin1String("permesso"))
        return TipoRiga::permesso;
    if (tipoSalvato == QLatin1String("timbratura"))
        return TipoRiga::timbratura;
    if (tipoSalvato == QLatin1String("trasferta"))
        return TipoRiga::trasferta;
    // The one saved name that differs from its enum name; nomeTipoRiga gives "assenza" for it.
    if (tipoSalvato == QLatin1String("assenzaGiustificata"))
        return TipoRiga::assenza;
    // An unknown kind stays distinct from the known ones here; each caller chooses its own
    // fallback.
    return std::nullopt;
}

QString etichettaTipo(TipoRiga tipo) {
    switch (tipo) {
    case TipoRiga::ferie:
        return QStringLiteral("Ferie");
    case TipoRiga::permesso:
        return QStringLiteral("Permesso");
    case TipoRiga::timbratura:
        return QStringLiteral("Timbratura");
    case TipoRiga::assenza:
        return QStringLiteral("Assenza");
    case TipoRiga::trasferta:
        return QStringLiteral("Trasferta");
    }
    return {};
}

QString etichettaTipoDa(const QString &tipoSalvato) {
    const std::optional<TipoRiga> tipo = tipoDa(tipoSalvato);
    return tipo ? etichettaTipo(*tipo) : tipoSalvato;
}

QString nomeTipoRiga(TipoRiga tipo) {
    // Indexed by the enum's value, so the names must follow the order in which TipoRiga declares
    // its kinds.
    static const char *const nomi[] = {"ferie", "permesso", "timbratura", "assenza", "trasferta"};
    return QStringLiteral("TipoRiga.") + QLatin1String(nomi[int(tipo)]);
}

CampoRiga campoPrincipale(const VoceRichiesta &v) {
    const QString giorno = QStringLiteral("d/M/y");
    // A kind that tipoDa doesn't know is laid out as a trasferta, here and in campoSecondario, so
    // both fields come from the same pair of dates.
    switch (tipoDa(v.tipo).value_or(TipoRiga::trasferta)) {
    case TipoRiga::timbratura:
        return data(v.orarioTimbratura, giorno);
    case TipoRiga::permesso:
        return data(v.dataPermit, giorno);
    case TipoRiga::ferie:
        return data(v.inizioFerie, giorno);
    case TipoRiga::assenza:
        // Absences counted by the hour give up the year to make room for the time.
        return data(v.inizioAssenza, aOre(v.tipoAssenza) ? QStringLiteral("d/M H:mm") : giorno);
    case TipoRiga::trasferta:
        break;
    }
    return data(v.inizioTrasferta, giorno);
}

CampoRiga campoSecondario(const VoceRichiesta &v) {
    const QString giorno = QStringLiteral("d/M/y");
    switch (tipoDa(v.tipo).value_or(TipoRiga::trasferta)) {
    case TipoRiga::timbratura:
        // A clock-in has a single moment: the main field shows its day, this one its time.
        return data(v.orarioTimbratura, QStringLiteral("Hm"));
    case TipoRiga::permesso:
        // A permit's second field is text, so mostrato returns it without using the format.
        return CampoRiga{std::nullopt, v.permit, giorno};
    case TipoRiga::ferie:
        return data(v.fineFerie, giorno);
    case TipoRiga::assenza:
        return data(v.fineAssenza, aOre(v.tipoAssenza) ? QStringLiteral("d/M H:mm") : giorno);
    case TipoRiga::trasferta:
        break;
    }
    return data(v.fineTrasferta, giorno);
}

QString normalizzaRicerca(const QString &testo) {
    static const QString accentate = QStringLiteral("àáèéìíòóùú");
    static const QString semplici = QStringLiteral("aaeeiioouu");
    QString s = testo.toLower();
    for (QChar &c : s) {
        // The two strings run in parallel, one plain letter under each accented one: "PERÒ" is
        // lowered to "però", ò is found at 6, and position 6 of semplici is o. Lowering first lets
        // capitals match too.
        const qsizetype i = accentate.indexOf(c);
        if (i >= 0)
            c = semplici.at(i);
    }
    return s;
}

QString dataCercabile(const QDateTime &momento) {
    static const char *const mesi[] = {"gennaio",   "febbraio", "marzo",    "aprile",
                                       "maggio",    "giugno",   "luglio",   "agosto",
                                       "settembre", "ottobre",  "novembre", "dicembre"};
    const QDate d = localValues(momento).date();
    // Each arg fills the lowest number left, wherever it occurs, so the year goes in three times.
    // 3 February 2025 becomes "3/2/2025 03/02/2025 febbraio 2025", which answers to short, padded
    // and month-name queries. The time of day is left out.
    return QStringLiteral("%1/%2/%3 %4/%5/%3 %6 %3")
        .arg(d.day())
        .arg(d.month())
        .arg(d.year())
        .arg(d.day(), 2, 10, QLatin1Char('0'))
        .arg(d.month(), 2, 10, QLatin1Char('0'))
        .arg(QLatin1String(mesi[d.month() - 1]));
}

QString testoCercabile(const VoceRichiesta &v) {
    QStringList parti{etichettaTipoDa(v.tipo), v.tipoAssenza, v.permit, v.numeroProtocollo,
                      etichettaProtocollo(v.numeroProtocollo)};
    aggiungiCampo(parti, campoPrincipale(v));
    aggiungiCampo(parti, campoSecondario(v));
    // Absent texts are dropped before joining, so they leave no runs of spaces.
    parti.removeAll(QString());
    return normalizzaRicerca(parti.join(QLatin1Char(' ')));
}

// testo must already be normalized, as testoCercabile returns it; only the query is normalized
// here.
bool corrisponde(const QString &testo, const QString &query) {
    static const QRegularExpression spazi(QStringLiteral("\\s+"));
    // Each word must occur somewhere, in no set order and also inside a longer word: "2025 feb"
    // finds "febbraio 2025". A blank query has no words and matches everything.
    const QStringList pezzi = normalizzaRicerca(query).split(spazi, Qt::SkipEmptyParts);
    for (const QString &pezzo : pezzi)
        if (!testo.contains(pezzo))
            return false;
    return true;
}

QList<VoceRichiesta> filtra(const QList<VoceRichiesta> &voci, const QString &query,
                            std::optional<TipoRiga> tipo) {
    QList<VoceRichiesta> risultato;
    for (const VoceRichiesta &v : voci) {
        // With a kind chosen, requests of unknown kind drop out, even though their fields are laid
        // out as a trasferta. Without one they stay and can be found by their saved name.
        if (tipo && tipoDa(v.tipo) != tipo)
            continue;
        if (corrisponde(testoCercabile(v), query))
            risultato.append(v);
    }
    return risultato;
}

} // namespace orv
