/*
 * Converts one invitation from a loosely typed map into a struct, telling absent values from wrong
 * ones. Absent or null keys fall back to defaults, while a value of another type throws
 * ErroreInviti naming the key and ends the conversion.
 */
#include "amministrazione/inviti_dipendenti/invito_iscrizione.h"

#include "platform/core/clock.h"

#include <cmath>

namespace orv {
namespace {

bool assente(const QVariant &v) {
    return !v.isValid() || v.isNull();
}

ErroreInviti tipoErrato(const QString &chiave) {
    return ErroreInviti(QStringLiteral("valore non valido per «%1»").arg(chiave));
}

QString testo(const QVariantMap &m, const QString &chiave) {
    const QVariant v = m.value(chiave);
    if (assente(v))
        return {};
    if (v.metaType() != QMetaType::fromType<QString>())
        throw tipoErrato(chiave);
    return v.toString();
}

// Lists the accepted types one by one, because QVariant would also convert a bool or a numeric
// text; those must be refused here.
bool numero(const QVariant &v) {
    switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

QDateTime inizioDuemila() {
    return QDateTime(QDate(2000, 1, 1), QTime(0, 0), core::romeTimeZone());
}

} // namespace

InvitoIscrizione InvitoIscrizione::daMappa(const QVariantMap &m) {
    InvitoIscrizione i;
    i.id = testo(m, QStringLiteral("id"));
    i.email = testo(m, QStringLiteral("email"));
    const QVariant n = m.value(QStringLiteral("numeroID"));
    if (!assente(n)) {
        if (!numero(n))
            throw tipoErrato(QStringLiteral("numeroID"));
        if (n.metaType().id() == QMetaType::Double || n.metaType().id() == QMetaType::Float) {
            // Decimals are cut towards zero: 12.9 gives 12 and -3.7 gives -3. The bound lies just
            // under the qint64 limit of about 9.22e18.
            const double d = std::trunc(n.toDouble());
            // Out of range reads as no number rather than an undefined conversion.
            i.numeroID = std::isfinite(d) && std::abs(d) < 9.2e18 ? qint64(d) : 0;
        } else {
            i.numeroID = n.toLongLong();
        }
    }
    i.stato = testo(m, QStringLiteral("stato"));
    const QString scade = testo(m, QStringLiteral("scadeIl"));
    const QDateTime letto = QDateTime::fromString(scade, Qt::ISODateWithMs);
    // Moving to Rome time can change the day: 22:30 UTC on 31 May is 00:30 on 1 June there, so
    // scadenzaBreve gives "01/06". A date text that does not parse is no error, unlike a value
    // that is not text.
    i.scadeIl = letto.isValid() ? letto.toTimeZone(core::romeTimeZone()) : inizioDuemila();
    i.nome = testo(m, QStringLiteral("nome"));
    i.cognome = testo(m, QStringLiteral("cognome"));
    return i;
}

QString scadenzaBreve(const InvitoIscrizione &invito) {
    return invito.scadeIl.toString(QStringLiteral("dd/MM"));
}

} // namespace orv
