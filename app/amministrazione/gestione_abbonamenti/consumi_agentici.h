#pragma once

#include "platform/core/result.h"
#include "platform/db/value.h"

#include <QList>
#include <QPair>
#include <QString>

#include <QCoro/QCoroTask>

namespace orv {

// What the assistant and the agentic server functions used, as the server
// counts it. Costs are in US dollars.
struct Contatore {
    qint64 chiamate = 0;
    qint64 tokenIn = 0;
    qint64 tokenOut = 0;
    double costoUsd = 0;

    Contatore operator+(const Contatore &altro) const;
    bool operator==(const Contatore &) const = default;

    // A stored counter map; an absent (null) one is zero. A stored value that
    // is not a number makes the whole record unreadable.
    static core::Result<Contatore> daMappa(const db::Value &mappa);
};

using VoceConsumo = QPair<QString, Contatore>;

// One month of usage.
struct ConsumoMese {
    int anno = 0;
    int mese = 0;
    Contatore totale;
    QList<VoceConsumo> perServizio;
    QList<VoceConsumo> perAzienda;

    // Year and month come from the fields, else from the id ("2025-07").
    static core::Result<ConsumoMese> daDocumento(const QString &id, const db::Map &dati);
};

Contatore sommaAnno(const QList<ConsumoMese> &mesi);
// Summed over the months, highest cost first.
QList<VoceConsumo> perAziendaAnno(const QList<ConsumoMese> &mesi);
// The month's companies, highest cost first.
QList<VoceConsumo> perAziendaMese(const ConsumoMese &mese);
// Summed over the months, known services first, then the others by key.
QList<VoceConsumo> perServizioAnno(const QList<ConsumoMese> &mesi);
int peso(const QString &servizio);
QString etichettaServizio(const QString &servizio);
// "gennaio".."dicembre", "—" for anything else.
QString nomeMese(int mese);

// Euro per US dollar.
inline constexpr double kCambioEuro = 0.86;
// A dollar amount as euro text: "0 €", "1061,67 €", "< 0,01 €".
QString formattaUsd(double usd);

// The year's usage records (`anno` == year), one read.
QCoro::Task<core::Result<QList<ConsumoMese>>> caricaConsumi(int anno);

} // namespace orv
