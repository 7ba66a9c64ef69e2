#pragma once

#include <QWidget>

class QLineEdit;
class QPlainTextEdit;

namespace orv {

// The page of route "sendGridEmail": an e-mail form to try out. "Invia" only
// writes a console line. Elements: "mail_destinatario", "mail_oggetto",
// "mail_contenuto", "mail_invia".
class SendGridEmailWidget : public QWidget {
    Q_OBJECT
public:
    explicit SendGridEmailWidget(QWidget *parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent *event) override;
};

} // namespace orv
