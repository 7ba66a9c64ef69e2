#pragma once

#include "components/navigazione/componenti_condivisi.h"

#include <QCoro/QCoroTask>
#include <QWidget>

class QLabel;

namespace orv {

// Signs out and, when `context` is still shown, opens the login page in place
// of the navigation stack. The router ignores the sign-out's own event.
QCoro::Task<void> esciVersoLogin(QWidget *context);

// The profile card's band: round picture, name ("nome utente" when empty) and
// the sign-out button. Elements: "header_foto", "header_nome", "header_esci".
class HeaderUtenteWidget : public RiquadroNav {
    Q_OBJECT
public:
    HeaderUtenteWidget(const QString &nome, const QString &foto, QWidget *parent = nullptr);
};

// One label and value row of the profile card; the value through
// valoreLeggibile. Elements: "riga_etichetta", "riga_valore".
class RigaInformativa : public QWidget {
    Q_OBJECT
public:
    RigaInformativa(const QString &etichetta, const QString &valore, QWidget *parent = nullptr);
    QString valoreMostrato() const;

    // The text trimmed, or an em dash when nothing is left.
    static QString valoreLeggibile(const QString &testo);

private:
    QLabel *m_valore = nullptr;
};

} // namespace orv
