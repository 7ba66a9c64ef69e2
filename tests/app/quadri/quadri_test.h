#pragma once

#include "tests/app/support/pagina_test.h"

#include <QDateTime>

#include <chrono>
#include <functional>

namespace orv {
class TimeQuadriFerieV2Widget;
}

namespace orv::test {

// The leave approval page on the shared fixture: one company with its
// settings, a head of department, a manager, an HR member, and a helper that
// files a leave request with its index entry.
class QuadriFerieTest : public PaginaTest {
protected:
    static constexpr const char *kCapo = "capo@acme.it";
    static constexpr const char *kQuadro = "quadro@acme.it";
    static constexpr const char *kHR = "hr@acme.it";

    void SetUp() override;

    // A leave request of employee 7 ("Mario Rossi") from 5 to 7 March 2026,
    // addressed to the head (first level) and the manager (second level).
    void ferie(const QString &id, const QVariantMap &campi = {}, bool conIndice = true);
    // Opens the page for a signed-in user and waits for its first lists.
    TimeQuadriFerieV2Widget *apriPagina(const QString &email);
    // Waits until the card of `chiave` (list prefix and document id) is shown.
    bool attendiScheda(const QString &chiave);
    // The e-mails sent so far: recipient and subject.
    QStringList emailInviate() const;
    void sceglieScheda(int indice);
    // Opens an approval page for a signed-in user and waits for it.
    QWidget *apriRotta(const QString &email, const QString &rotta, const QString &classe);
    // The texts of the open loading sheet.
    QStringList testiCaricamento(QWidget *pagina) const;
    // The shown cards of a list, top to bottom, by document id.
    QStringList ordine(const QString &prefisso) const;
    // `campi` written over `base`; an invalid value removes its field.
    static QVariantMap conCampi(QVariantMap base, const QVariantMap &campi);
    // The approval function `funzione` answers success after `attesa`.
    void approvazioneRiuscita(const QString &funzione, std::chrono::milliseconds attesa = {});
    // Waits up to 5 s for `cond`.
    static bool presto(const std::function<bool()> &cond);

    QHash<QString, QString> m_uid; // by e-mail
    QDateTime m_inizio;
    QDateTime m_fine;
};

} // namespace orv::test
