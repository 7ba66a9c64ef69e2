#pragma once

#include "backend/schema/liste_record.h"
#include "backend/schema/users_record.h"
#include "components/navigazione/stato_query.h"

#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

class QVBoxLayout;

namespace orv {

// Who the company's employer is; the personnel office of the company (and
// the administrator) may choose it.
class CardDatoreLavoro : public QWidget {
    Q_OBJECT
public:
    CardDatoreLavoro(QString azienda, QWidget *parent = nullptr);

    // The company's settings record and people, as they change.
    void impostaDati(const ListeRecord &liste, const InstantaneaQuery<QList<UsersRecord>> &persone);

private:
    void disegna();
    QCoro::Task<void> scegli(QString uid);

    QString m_azienda;
    QString m_datoreUid;
    InstantaneaQuery<QList<UsersRecord>> m_persone;
    bool m_salvando = false;
    QVBoxLayout *m_colonna = nullptr;
    QPointer<QWidget> m_corpo;
};

} // namespace orv
