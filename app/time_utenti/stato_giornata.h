#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace orv {

// A clock-in instant as hours and minutes in Rome (08:05), whatever zone the
// value was read in.
QString oraTimbratura(const QDateTime &istante);

// The day's clock-in state as the home page shows it.
struct StatoGiornata {
    bool haTimbrato = false;
    int numero = 0;
    bool sessioneAperta = false;
    QString testo;

    bool operator==(const StatoGiornata &) const = default;
};

// The state of today from the day document's count (`numTimb`), state
// (`stato`) and clock-ins (`timbrature`, stored order). With no document the
// count and the state are absent and the list is empty. The clock-ins win
// over the server's count; an even number of them means clocked out.
StatoGiornata statoGiornata(std::optional<int> conteggio, const std::optional<QString> &stato,
                            const QList<QDateTime> &timbrature);

// The tone of a history day's state: the colour of its dot.
enum class TonoStato { attenzione, completo, informativo, neutro };

struct StatoStorico {
    QString testo;
    TonoStato tono = TonoStato::neutro;

    bool operator==(const StatoStorico &) const = default;
};

// The readable state of a past day from its justified-absence kind, the
// server's state and its clock-ins. Unlike the home page's rule the state is
// compared trimmed and in any case.
StatoStorico statoStoricoLeggibile(const QString &tipoAssenza, const QString &stato,
                                   const QList<QDateTime> &timbrature);

} // namespace orv
