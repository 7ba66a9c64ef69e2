#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <cstddef>
#include <optional>

namespace orv {

// A company closing: first and last day (inclusive) as "yyyy-MM-dd", dal <= al.
class PeriodoChiusura {
public:
    PeriodoChiusura(QString dal, QString al);

    const QString &dal() const { return m_dal; }
    const QString &al() const { return m_al; }
    bool isGiornoSingolo() const { return m_dal == m_al; }
    QVariantMap perPayload() const;
    // For diagnostics only.
    QString toString() const;

    bool operator==(const PeriodoChiusura &other) const = default;

private:
    QString m_dal;
    QString m_al;
};

size_t qHash(const PeriodoChiusura &periodo, size_t seed = 0);

struct PezziGiorno {
    int anno = 0;
    int mese = 0;
    int giorno = 0;
};

// Reads the stored array: malformed elements are skipped, ends swapped into order,
// duplicates dropped, the result sorted by first day.
QList<PeriodoChiusura> chiusureDaRecord(const QVariantList &grezzo);
// A copy of `lista` with the period from..to added (unchanged when already there).
QList<PeriodoChiusura> conPeriodo(const QList<PeriodoChiusura> &lista, QDate primo, QDate ultimo);
QString giornoIso(QDate data);
QVariantList perPayload(const QList<PeriodoChiusura> &lista);
// Calendar days covered, both ends included; 0 when an end does not read as a day.
int giorniCoperti(const PeriodoChiusura &periodo);
QString etichettaPeriodo(const PeriodoChiusura &periodo);
// Year, month and day of a "yyyy-MM-dd" text with month 1-12 and day 1-31.
std::optional<PezziGiorno> _pezzi(const QString &testo);

} // namespace orv
