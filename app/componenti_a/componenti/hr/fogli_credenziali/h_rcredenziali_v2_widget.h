#pragma once

#include "backend/schema/info_utenti_record.h"
#include "backend/schema/liste_record.h"
#include "backend/schema/users_record.h"
#include "componenti_a/componenti/hr/fogli_credenziali/foglio_hr.h"
#include "platform/core/stream.h"
#include "tessel_flow/utils/form_field_controller.h"

#include <QPointer>

#include <optional>

class QCheckBox;
class QVBoxLayout;

namespace orv {

// The sheet of an employee's company, grade and (for the platform
// administrator) job title. The two boxes save at once; "Modifica" saves the
// rest to both documents and shows the credentials page again.
class HRCredenzialiV2Widget : public FoglioHR {
    Q_OBJECT
public:
    HRCredenzialiV2Widget(InfoUtentiRecord infoUtenteHRModCredenziali, UsersRecord utente,
                          QWidget *parent = nullptr);

    // The save of "Modifica"; true when it went through.
    QCoro::Task<bool> salva();

private:
    void seguiListe();
    void mostraAziende();
    QCoro::Task<void> salvaCasella(QString chiave, bool valore, QPointer<QCheckBox> casella);

    InfoUtentiRecord m_info;
    UsersRecord m_utente;
    std::optional<QList<ListeRecord>> m_liste;
    bool m_listeFallita = false;
    FormFieldController<QString> m_azienda;
    FormFieldController<qint64> m_grado;
    FormFieldController<QString> m_mansione;
    bool m_aziendaMostrata = false;
    bool m_saltaGrado = false;
    bool m_noTimb = false;
    QWidget *m_postoAzienda = nullptr;
    core::Subscription m_utenteCorrente;
    core::Subscription m_sottoListe;
};

} // namespace orv
