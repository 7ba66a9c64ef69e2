/*
 * Turns one day's record into the rows, colour, texts and permissions a time card needs, without
 * touching a widget. datiCardDaRecord comes first, because the functions that choose rows, periods
 * and actions work on the DatiCardGiorno it fills. The others take loose texts and dates and build
 * the status colour, the server's time format and the questions put before a deletion. Nothing
 * here keeps state between calls. Hours are compared as text, so "00:00" and an empty text are two
 * different cases throughout.
 */
#include "components/giorno_hr/logica_card_giorno.h"

#include "tessel_flow/utils/custom_functions.h"
#include "tessel_flow/utils/date_format.h"
#include "time_utenti/periodo_richiesta/logica_periodo.h"

namespace orv {

namespace {

const QString zero = QStringLiteral("00:00");

// Gives the fallback only for an empty text; "00:00" counts as a value and passes through.
QString oppure(const QString &valore, const QString &riserva) {
    return valore.isEmpty() ? riserva : valore;
}

} // namespace

DatiCardGiorno datiCardDaRecord(const TimeComputoGiornalieroRecord &r) {
    DatiCardGiorno d;
    d.nomeUtente = r.nomeUtente();
    d.wsHM = r.wsHM();
    d.overtimeHM = r.overtimeHM();
    d.permitHM = r.permitHM();
    d.permitAutoHM = r.permitAutoHM();
    d.effectiveHM = r.effectiveHM();
    d.idUtente = r.idUtente();
    d.data = r.data();
    d.stato = r.stato();
    d.numTimb = r.numTimb();
    d.timbrature = r.timbrature();
    d.richTimb = r.richTimb();
    d.warnings = r.warnings();
    d.ferieHM = r.ferieHM();
    d.straordinarioNotturnoHM = r.straordinarioNotturnoHM();
    d.straordinarioDiurnoHM = r.straordinarioDiurnoHM();
    d.note = r.note();
    d.realEffectiveMinutes = QString::number(r.realEffectiveMinutes());
    d.forfeHM = r.forfeHM();
    d.assenzaGiustTipo = r.assenzaGiustTipo();
    d.assenzaGiustProtocollo = r.assenzaGiustProtocollo();
    // A date the record lacks is passed as nullopt, so the formatter can tell a missing end from a
    // real one.
    d.assenzaInizioFine = formatAssenzaInizioFine(
        r.hasAssenzaGiustInizio() ? std::optional<QDateTime>(r.assenzaGiustInizio()) : std::nullopt,
        r.hasAssenzaGiustFine() ? std::optional<QDateTime>(r.assenzaGiustFine()) : std::nullopt);
    d.noteUtente = r.noteUtente();
    d.permits = r.permits();
    d.orarioPersonalizzato = r.orarioPersonalizzato();
    d.orarioInizioPersonaleHM = r.orarioInizioPersonaleHM();
    d.orarioFinePersonaleHM = r.orarioFinePersonaleHM();
    d.azienda = r.azienda();
    return d;
}

// Works on its own copy and cuts one character at a time from the end: "ciao \n" becomes "ciao",
// while blanks at the start or in the middle stay.
QString notaMostrata(QString nota) {
    while (!nota.isEmpty() && nota.back().isSpace())
        nota.chop(1);
    return nota;
}

QList<RigaCifra> righeFronte(const DatiCardGiorno &d, const std::optional<QString> &periodoFerie,
                             const std::optional<QString> &periodoAssenza) {
    QList<RigaCifra> righe;
    // Only the exact text "00:00" hides an hours row. An empty value still gives a row, showing
    // the fallback: an empty wsHM appears as "wshm", while "07:30" appears as it is.
    const auto ore = [&righe](const QString &etichetta, const QString &valore,
                              const QString &riserva) {
        if (valore != zero)
            righe.append({etichetta, oppure(valore, riserva)});
    };
    // For plain texts the rule is the reverse of the hours: empty means no row, and there is no
    // fallback.
    const auto testo = [&righe](const QString &etichetta, const QString &valore) {
        if (!valore.isEmpty())
            righe.append({etichetta, valore});
    };
    ore(QStringLiteral("Ore Ordinarie Lavorate:"), d.wsHM, QStringLiteral("wshm"));
    // The day-overtime row follows the total overtime, not its own value.
    if (d.overtimeHM != zero)
        righe.append({QStringLiteral("Ore Starordinario Diurno:"),
                      oppure(d.straordinarioDiurnoHM, QStringLiteral("st.D"))});
    ore(QStringLiteral("Ore Starordinario Notturno:"), d.straordinarioNotturnoHM,
        QStringLiteral("st.N"));
    ore(QStringLiteral("Ore Permesso:"), d.permitHM, QStringLiteral("permit"));
    // The last flag marks the row as a list, which is why the permits are joined with line breaks
    // into one value.
    if (!d.permits.isEmpty())
        righe.append(
            {QStringLiteral("Lista Permessi:"), d.permits.join(QLatin1Char('\n')), false, true});
    ore(QStringLiteral("Ore Permesso Automatico:"), d.permitAutoHM, QStringLiteral("permitauto"));
    ore(etichettaConPeriodo(QStringLiteral("Ferie:"), periodoFerie), d.ferieHM,
        QStringLiteral("ferieHM"));
    ore(QStringLiteral("Ore Straordinario Forfeit:"), d.forfeHM, QStringLiteral("forfeitHM"));
    testo(etichettaConPeriodo(QStringLiteral("Assenza Giustificata"), periodoAssenza),
          d.assenzaGiustTipo);
    testo(QStringLiteral("A.Giustificata Inizio-Fine "), d.assenzaInizioFine);
    testo(QStringLiteral("Protocollo"), d.assenzaGiustProtocollo);
    if (!d.note.isEmpty())
        righe.append({QStringLiteral("Note:"), notaMostrata(d.note)});
    // The third field turns on left alignment, which the note above leaves off.
    if (!d.noteUtente.isEmpty())
        righe.append({QStringLiteral("Note Utente:"), notaMostrata(d.noteUtente), true});
    return righe;
}

// Red is the default, so an empty or unknown status is shown like an open problem rather than
// passing for a closed day.
ColoreStato coloreStatoGiorno(const QString &stato) {
    if (stato == QLatin1String("zero"))
        return ColoreStato::tealChiaro;
    if (stato == QLatin1String("chiuso"))
        return ColoreStato::grigio;
    return ColoreStato::rosso;
}

QString orarioPersonaleTesto(const QString &inizio, const QString &fine) {
    if (inizio.isEmpty() || fine.isEmpty())
        return QStringLiteral("sì");
    return inizio + QStringLiteral(" – ") + fine;
}

// An empty ferieHM differs from "00:00" and so counts as leave here, which matches righeFronte,
// where it still gives a leave row.
bool chiedePeriodoFerie(const DatiCardGiorno &d) {
    return !d.azienda.isEmpty() && d.ferieHM != zero;
}

bool chiedePeriodoAssenza(const DatiCardGiorno &d) {
    return !d.azienda.isEmpty() && !d.assenzaGiustTipo.isEmpty();
}

bool stessiInputPeriodi(const DatiCardGiorno &a, const DatiCardGiorno &b) {
    return a.data == b.data && a.idUtente == b.idUtente && a.ferieHM == b.ferieHM &&
           a.assenzaGiustTipo == b.assenzaGiustTipo;
}

AzioniGiorno azioniDelGiorno(const DatiCardGiorno &d, bool mansionePersonale) {
    AzioniGiorno a;
    // The early return hands back the defaults, all false. An idUtente of 0 is how DatiCardGiorno
    // holds a missing number.
    if (!mansionePersonale || d.idUtente <= 0)
        return a;
    a.tutte = true;
    a.protocolloMalattia = d.assenzaGiustTipo == QLatin1String("Malattia");
    a.eliminaAssenza = !d.assenzaGiustTipo.isEmpty();
    // Unlike the leave row, deletion needs hours that are really there, so an empty text is ruled
    // out along with "00:00".
    a.eliminaFerie = !d.ferieHM.isEmpty() && d.ferieHM != QLatin1String("00:00");
    return a;
}

QString orarioTimbraturaPerServer(const QDateTime &orario) {
    // The "Z" is appended as a plain character and shifts nothing: a wall-clock time of 08:30 ends
    // in T08:30:00.000Z, whatever its offset from UTC.
    return localValues(orario).toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz")) +
           QLatin1Char('Z');
}

QString domandaEliminaAssenza(const QString &tipo, const QDateTime &inizio, const QDateTime &fine,
                              const QString &nome) {
    const QString giorno = QStringLiteral("dd/MM/yyyy");
    return QStringLiteral("Eliminare ") + tipo + QStringLiteral(" dal ") +
           dateTimeFormat(giorno, inizio) + QStringLiteral(" al ") + dateTimeFormat(giorno, fine) +
           QStringLiteral(" di ") + nome + QLatin1Char('?');
}

DomandaFerie domandaEliminaFerie(const QDateTime &inizio, const QDateTime &fine,
                                 const QDateTime &giorno, const QString &nome) {
    const QString formato = QStringLiteral("dd/MM/yyyy");
    const QString periodo = QStringLiteral("dal ") + dateTimeFormat(formato, inizio) +
                            QStringLiteral(" al ") + dateTimeFormat(formato, fine);
    DomandaFerie out;
    // The formatted days are compared, not the instants, so a leave from 08:00 to 18:00 of one
    // date counts as a single day.
    out.piuGiorni = dateTimeFormat(formato, inizio) != dateTimeFormat(formato, fine);
    if (out.piuGiorni) {
        // The card's own day is named in both the text and the button, so the two can't disagree.
        // For a one-day leave soloGiorno stays empty and must not be used as a label.
        const QString d = dateTimeFormat(QStringLiteral("dd/MM"), giorno);
        out.titolo = QStringLiteral("Ferie di ") + nome;
        out.testo = QStringLiteral("Le ferie vanno ") + periodo +
                    QStringLiteral(". Togliere solo il ") + d +
                    QStringLiteral(" o eliminare tutto il periodo?");
        out.soloGiorno = QStringLiteral("SOLO IL ") + d;
    } else {
        out.titolo = QStringLiteral("Elimina ferie");
        out.testo = QStringLiteral("Eliminare le ferie ") + periodo + QStringLiteral(" di ") +
                    nome + QLatin1Char('?');
    }
    return out;
}

} // namespace orv
