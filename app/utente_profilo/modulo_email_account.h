#pragma once

#include "components/navigazione/componenti_condivisi.h"

#include <QCoro/QCoroTask>

#include <functional>

class QLabel;
class QLineEdit;

namespace orv {

class FFButtonWidget;

struct TestiModuloEmail {
    QString titolo;
    QString hint;
    QString bottone;
    QString info;
};

// The white card of the password reset and e-mail change pages: title, the
// e-mail field with its message shown from the start, the button (disabled
// while the field is empty) and the information line. The button gives the
// field's text as typed; the message is not consulted. Elements: "<nome>",
// "<nome>_errore", "<nome>_invia".
class ModuloEmailAccount : public RiquadroNav {
    Q_OBJECT
public:
    ModuloEmailAccount(const TestiModuloEmail &testi, const QString &nome,
                       std::function<QCoro::Task<void>(QString)> invia, QWidget *parent = nullptr);

    QLineEdit *campo() const { return m_campo; }
    // As wide as a form reads well, where there is room.
    QSize sizeHint() const override { return {480, RiquadroNav::sizeHint().height()}; }

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    void aggiorna();

    QLineEdit *m_campo = nullptr;
    QLabel *m_errore = nullptr;
    FFButtonWidget *m_invia = nullptr;
};

} // namespace orv
