#pragma once

#include <QCoro/QCoroTask>
#include <QWidget>

namespace orv {

class AuthUserStreamWidget;

// The page of route "utentePrivacyV2": the privacy notice naming the user's
// company, and its acceptance. Everything it shows follows the signed-in
// user's own record; "Accetta" writes that user's own document. Elements:
// "privacy_accetta", "privacy_rifiuta", "privacy_accettata", "privacy_esci",
// "privacy_indietro".
class UtentePrivacyV2Widget : public QWidget {
    Q_OBJECT
public:
    explicit UtentePrivacyV2Widget(QWidget *parent = nullptr);

private:
    QWidget *costruisci(QWidget *context);
    QCoro::Task<void> accetta();
    QCoro::Task<void> esci();

    AuthUserStreamWidget *m_contenuto = nullptr;
};

} // namespace orv
