#pragma once

#include "tessel_flow/utils/tessel_flow_model.h"

#include <QWidget>

namespace orv {

// The tile's model holds nothing: each tile has one like every component.
class HRnomeGerarchiaModel : public TesselFlowModel {
public:
    void initState(QWidget *) override {}
    void dispose() override {}
};

// A person in the chart: a badge in the grade's colour with the employee
// number (or the initials), the full name, and the readable role under it.
class HRnomeGerarchiaWidget : public QWidget {
    Q_OBJECT
public:
    HRnomeGerarchiaWidget(qint64 grado, const QString &nomeCompleto, qint64 numero,
                          const QString &livelloGestione, QWidget *parent = nullptr);

    QString nome() const { return m_nome; }
    QString testoBadge() const { return m_badge; }
    QString ruolo() const { return m_ruolo; }

private:
    QString m_nome;
    QString m_badge;
    QString m_ruolo;
};

} // namespace orv
