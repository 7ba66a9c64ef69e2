#pragma once

#include "backend/schema/info_utenti_record.h"
#include "backend/schema/users_record.h"
#include "componenti_a/componenti/hr/fogli_credenziali/foglio_hr.h"

class QLabel;
class QLineEdit;

namespace orv {

// The sheet that corrects one name of an employee in both documents, written
// exactly as typed; after the save the credentials page opens above it.
class FoglioNomeHR : public FoglioHR {
    Q_OBJECT
public:
    // The key written, its field label, and the message for an empty field.
    struct Campo {
        QString chiave;
        QString etichetta;
        QString obbligatorio;
    };

    FoglioNomeHR(Campo campo, UsersRecord utente, InfoUtentiRecord infoUtenteHRModCredenziali,
                 QWidget *parent = nullptr);

    QCoro::Task<bool> salva();

private:
    Campo m_campo;
    UsersRecord m_utente;
    InfoUtentiRecord m_info;
    QLineEdit *m_testo = nullptr;
    QLabel *m_errore = nullptr;
};

// The first name ("name").
class HRnomeWidget : public FoglioNomeHR {
    Q_OBJECT
public:
    HRnomeWidget(UsersRecord utente, InfoUtentiRecord infoUtenteHRModCredenziali,
                 QWidget *parent = nullptr);
};

// The surname ("surname").
class HRsurnameWidget : public FoglioNomeHR {
    Q_OBJECT
public:
    HRsurnameWidget(UsersRecord utente, InfoUtentiRecord infoUtenteHRModCredenziali,
                    QWidget *parent = nullptr);
};

} // namespace orv
