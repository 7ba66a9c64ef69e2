#pragma once

#include "platform/core/stream.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

namespace orv {

// The frame of every kitchen and canteen page: it waits for the signed-in
// user's record and the company-to-kitchen map, then shows the content built
// for the user's kitchen, or the no-canteen view when the company has none.
// It decides again at each notification of the map and each change of the
// user's record, and builds the content anew only when the decision (waiting,
// a kitchen id, no canteen) changes, so a page keeps its state meanwhile.
class GateCucina : public QWidget {
    Q_OBJECT
public:
    using Contenuto = std::function<QWidget *(QWidget *context, const QString &cucina)>;
    using Vista = std::function<QWidget *(QWidget *context)>;

    explicit GateCucina(Contenuto contenuto, Vista attesa = {}, Vista senzaMensa = {},
                        QWidget *parent = nullptr);
    ~GateCucina() override;

    QWidget *child() const { return m_child; }
    // The kitchen id shown, "" while waiting or without a canteen.
    QString cucina() const { return m_cucina; }

private:
    enum class Stato { nessuno, attesa, cucina, senzaMensa };
    void decidi();

    Contenuto m_contenuto;
    Vista m_attesa;
    Vista m_senzaMensa;
    Stato m_stato = Stato::nessuno;
    QString m_cucina;
    QPointer<QWidget> m_child;
    core::Subscription m_mappa;
    core::Subscription m_record;
};

} // namespace orv
