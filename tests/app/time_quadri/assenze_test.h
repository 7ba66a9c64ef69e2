#pragma once

#include "tests/app/support/pagina_test.h"
#include "time_quadri/assenze_page.h"

#include "platform/core/clock.h"

#include <QLabel>
#include <QTest>

namespace orv::test {

// A small company "Acme" (group with "Beta") in January 2026 (the fixture's
// clock: Thursday 15 January):
//  - Anna (1): "Malattia" from 28 December to 20 January, protocol "P-1";
//  - Bruno (2, below Capo): unjustified Friday 9 and Monday 12 January;
//  - Capo (3): "Lutto Familiare" 5-6 January;
//  - an unnamed day without a number (0): unjustified 7 January;
//  - Elio (5): a refused absence (never shown);
//  - Franco (7) of "Beta": "Malattia" 8 January;
//  - Gino (8): "Donazione sangue" on 10 December 2025.
class AssenzeTest : public PaginaTest {
protected:
    void SetUp() override;

    static QDateTime roma(int a, int m, int g, int h = 0) {
        return QDateTime(QDate(a, m, g), QTime(h, 0), core::romeTimeZone());
    }
    void assenza(const QString &id, const QVariantMap &campi);
    void scoperto(const QString &id, const QString &azienda, qint64 numero, const QString &nome,
                  const QDateTime &giorno);

    // Opens the page (with a company parameter when given) and waits for its rows.
    AssenzePage *apri(const QString &azienda = {});
    AssenzePage *pagina() const { return qobject_cast<AssenzePage *>(paginaCorrente()); }
    bool attendiRighe();
    // Each shown row as "name | pill | pill ...".
    QStringList righe() const;
    // Opens the row at `indice` and waits for the sheet named `foglio`.
    void apriRiga(int indice, const QString &foglio);
    // Opens a justified row's sheet and waits for its documents.
    void apriAssenza(int indice) {
        apriRiga(indice, QStringLiteral("sheet_assenza"));
        ASSERT_TRUE(QTest::qWaitFor(
            [this] {
                settle();
                return !trova(QStringLiteral("caricamento_documenti"));
            },
            5000));
    }
    void scegliFile(const QString &nome) {
        m_picker->queue(QList<desktop::PickedFile>{{nome, QString(), QByteArray("%PDF-1.4")}});
        clicca(QStringLiteral("aggiungi_documento"));
        ASSERT_TRUE(QTest::qWaitFor(
            [this] {
                settle();
                return trova(QStringLiteral("esito_assenza")) != nullptr;
            },
            5000));
    }
    QString esito() const {
        auto *l = trova<QLabel>(QStringLiteral("esito_assenza"));
        return l ? l->text() : QString();
    }
};

} // namespace orv::test
