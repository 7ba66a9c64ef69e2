#pragma once

#include "rspp/azioni_archivio.h"
#include "rspp/componenti_archivio.h"
#include "rspp/rspp_home2_widget.h"
#include "tests/app/support/pagina_test.h"

#include <QTest>

namespace orv::test {

// The archive page on the shared fixture (clock: Thursday 15 January 2026).
// The safety officer Rita follows "Acme" and "Beta"; helpers write the
// employees, documents, categories and company lists each test needs.
class ArchivioPaginaTest : public PaginaTest {
protected:
    static inline const QString kRspp = QStringLiteral("rita@studio.it");

    void SetUp() override;
    void TearDown() override;

    // A day at noon in Europe/Rome.
    static QDateTime giorno(int anno, int mese, int g) {
        return QDateTime(QDate(anno, mese, g), QTime(12, 0), core::romeTimeZone());
    }

    // The safety officer's account (extra fields override the defaults).
    QString rspp(const QVariantMap &altri = {});
    void dipendente(const QString &uid, const QString &azienda, const QString &nome,
                    const QString &cognome, qint64 numero = 0, const QVariantMap &altri = {});
    // A personal document (with `uid`) or a company document (empty `uid`).
    void documento(const QString &id, const QString &azienda, const QString &uid,
                   const QString &categoria, const QString &sottocategoria, const QString &titolo,
                   const QVariantMap &date = {});
    void categoria(const QString &codice, const QString &label, bool perAzienda,
                   const QVariantMap &altri = {});

    // Signs in and opens the page; waits until its reads have answered.
    RsppHome2Widget *apri(const QString &email = kRspp, int larghezza = 1280);
    RsppHome2Widget *pagina() const;
    // Waits until every read has answered and the page is rebuilt.
    bool attendiDati();
    // Clicks and lets the page rebuild.
    void tocca(const QString &nome);
    template <typename F> bool attendi(F condizione) {
        return QTest::qWaitFor(
            [&] {
                settle();
                return condizione();
            },
            5000);
    }

    // The visible employee rows as "name | pill | pill", top to bottom.
    QStringList righeDipendenti() const;
    // The visible document rows (page or popup) as "key | title | pill | pill".
    QStringList righeDocumenti() const;
    // The centred text of an empty list, or "".
    QString testoVuoto() const;
    QColor sfondo(const QString &nome) const;
};

} // namespace orv::test
