#include "amministrazione/consulenti/logica_consulenti.h"

namespace orv {
namespace {

// At least two digits, zero-filled on the left.
QString due(int n) {
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

} // namespace

std::optional<QString> Incarico::_testo(const QVariant &valore) {
    if (!valore.isValid() || valore.isNull())
        return std::nullopt;
    const QString testo = valore.toString().trimmed();
    if (testo.isEmpty())
        return std::nullopt;
    return testo;
}

QString etichettaFigura(const QString &codice) {
    if (codice == QLatin1String("rspp"))
        return QStringLiteral("RSPP");
    if (codice == QLatin1String("medico"))
        return QStringLiteral("Medico competente");
    if (codice == QLatin1String("rls"))
        return QStringLiteral("RLS");
    if (codice == QLatin1String("datore"))
        return QStringLiteral("Datore di lavoro");
    return codice;
}

std::optional<QDate> _giorno(const std::optional<QString> &testo) {
    if (!testo || testo->isEmpty())
        return std::nullopt;
    const QStringList parti = testo->split(QLatin1Char('-'));
    if (parti.size() != 3)
        return std::nullopt;
    int numeri[3] = {};
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        numeri[i] = parti[i].toInt(&ok);
        if (!ok)
            return std::nullopt;
    }
    // From the first of January, so that month and day roll over freely.
    const QDate inizioAnno(numeri[0], 1, 1);
    if (!inizioAnno.isValid())
        return std::nullopt;
    const QDate giorno = inizioAnno.addMonths(numeri[1] - 1).addDays(qint64(numeri[2]) - 1);
    if (!giorno.isValid())
        return std::nullopt;
    return giorno;
}

QString giornoIt(const std::optional<QString> &testo) {
    const std::optional<QDate> giorno = _giorno(testo);
    if (!giorno)
        return QStringLiteral("—");
    return due(giorno->day()) + QLatin1Char('/') + due(giorno->month()) + QLatin1Char('/') +
           QString::number(giorno->year());
}

QString riassuntoIncarichi(const QStringList &aziendeGestiteRspp,
                           const QStringList &aziendeSeguiteMedico,
                           const QStringList &figureEsterne, const QString &incaricoAl,
                           bool isRspp) {
    QStringList parti;
    for (const QString &figura : figureEsterne) {
        QStringList aziende;
        if (figura == QLatin1String("rspp") && isRspp)
            aziende = aziendeGestiteRspp;
        else if (figura == QLatin1String("medico"))
            aziende = aziendeSeguiteMedico;
        QString parte = etichettaFigura(figura);
        if (!aziende.isEmpty())
            parte += QStringLiteral(" (") + aziende.join(QStringLiteral(", ")) + QLatin1Char(')');
        parti << parte;
    }
    if (parti.isEmpty())
        return QStringLiteral("—");
    if (!incaricoAl.isEmpty())
        parti << QStringLiteral("fino al ") + giornoIt(incaricoAl);
    return parti.join(QStringLiteral(" · "));
}

} // namespace orv
