#pragma once

#include "backend/schema/users_record.h"
#include "platform/core/stream.h"
#include "rspp/popup_mattoni/popup_mattoni.h"
#include "rspp/referenti_logica.h"

#include <QWidget>

#include <functional>
#include <optional>

namespace orv {

// Follows who answers for the scope's companies: the HR users of those
// companies and of the companies whose group lists one of them, and the
// safety officers who follow them. Shows what the builder makes of the two
// lists, redrawn whenever they change.
class ReferentiAmbito : public QWidget {
    Q_OBJECT
public:
    using Costruttore = std::function<QWidget *(QWidget *parent, const QList<ReferenteAmbito> &hr,
                                                const QList<ReferenteAmbito> &rspp)>;

    ReferentiAmbito(QStringList ambito, QList<ReferenteAmbito> hrNoti, Costruttore costruttore,
                    QWidget *parent = nullptr);

private:
    void listeArrivate(const MappaGruppi &gruppi);
    void ridisegna();

    QStringList m_ambito;
    QList<ReferenteAmbito> m_hrNoti;
    Costruttore m_costruttore;
    MappaGruppi m_gruppi;
    QString m_chiave;
    bool m_conQuery = false;
    // The people of the companies the user reaches, and apart those of the
    // other covering companies: HR by company, safety officers by their link
    // to the scope.
    std::optional<QList<UsersRecord>> m_hr;
    std::optional<QList<UsersRecord>> m_rspp;
    std::optional<QList<UsersRecord>> m_hrFuori;
    std::optional<QList<UsersRecord>> m_rsppFuori;
    core::Subscription m_liste;
    core::Subscription m_queryHr;
    core::Subscription m_queryRspp;
    core::Subscription m_queryHrFuori;
    core::Subscription m_queryRsppFuori;
    QWidget *m_mostrato = nullptr;
};

// The referents of the scope in full, as (name, company) pairs.
class PopupReferentiAmbito : public CornicePopup {
    Q_OBJECT
public:
    PopupReferentiAmbito(const QList<ReferenteAmbito> &hr, const QList<ReferenteAmbito> &rspp,
                         QWidget *parent = nullptr);
};

} // namespace orv
