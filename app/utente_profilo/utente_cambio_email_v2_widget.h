#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QWidget>

namespace orv {

class ModuloEmailAccount;

// Whether an error code is a refusal of the sign-in service (not, say, a
// failed write of the users document).
bool rifiutoServizioAccessi(const QString &codice);

// The page of route "utenteCambioEmailV2": a new sign-in e-mail for the
// signed-in user. Elements: "cambio_email" (with "_errore", "_invia").
class UtenteCambioEmailV2Widget : public QWidget {
    Q_OBJECT
public:
    explicit UtenteCambioEmailV2Widget(QWidget *parent = nullptr);

private:
    QCoro::Task<void> aggiorna(QString email);

    ModuloEmailAccount *m_modulo = nullptr;
};

} // namespace orv
