#pragma once

#include "tests/app/support/pagina_test.h"

#include <QDateTime>

namespace orv::test {

// The canteen on the shared fixture: company Acme served by kitchen "K1",
// company Beta by "K2"; employee Anna Neri (number 7 of Acme); the manual
// clock on Monday 9 March 2026, 10:00 in Rome. Dishes are written for a day
// with the day's stored instants (menu 13:00, takeaway 9:00, ordering limit
// 14:00 of the working day before). The action journal keeps its entries in
// memory.
class MensaTest : public PaginaTest {
protected:
    static constexpr const char *kAnna = "anna@acme.it";

    void SetUp() override;
    void TearDown() override;

    static QDateTime roma(const QDate &giorno, const QTime &ora = QTime(0, 0));
    static QDate oggi() { return QDate(2026, 3, 9); }
    static QDate domani() { return QDate(2026, 3, 10); }

    // A dish of `giorno` in `cucina`; `campi` adds or replaces fields
    // (an invalid QVariant removes one).
    void piatto(const QString &id, const QString &nome, const QString &categoria, double prezzo,
                int unita, const QDate &giorno = domani(), const QVariantMap &campi = {},
                const QString &cucina = QStringLiteral("K1"));
    // An order line of `uid` (Anna's by default) for the day's menu in "K1".
    void riga(const QString &id, const QString &nome, double prezzo, int unita,
              const QDate &giorno = domani(), const QString &uid = {});
    // Anna's cart of the day in "K1" with the given amounts and fields.
    void carrello(const QString &id, const QVariantMap &campi, const QDate &giorno = domani());
    // The day counter of a dish name in "K1".
    void contatore(const QString &id, const QString &nome, int quantita,
                   const QDate &giorno = domani());
    // Starts the program and signs Anna in (once).
    void entra();
    // Signs Anna in and opens a route; a document parameter is given by its
    // document id, as a link would carry it.
    QWidget *apri(const QString &rotta, const QString &classe, const QString &parametro = {},
                  const QString &percorso = {});
    // Every document of a collection: its id and data.
    QList<std::pair<QString, QVariantMap>> documenti(const QString &raccolta);
    // Waits (up to 5 s) for a condition, letting the program run.
    static bool presto(const std::function<bool()> &condizione);
    // The last closed journal entry of kind `azione`, kept or already
    // uploaded: {"esito", "dettagli"} (waits up to 5 s; empty when none).
    QVariantMap voceDiario(const QString &azione);
    // The text of the label named `nome` ("" when missing).
    QString testo(const QString &nome) const;

    QString m_uidAnna;
};

} // namespace orv::test
