#pragma once

#include "componenti_a/componenti/componenti_time/quadri_time/pending_conteggi.h"
#include "platform/core/stream.h"

#include <QCoro/QCoroTask>
#include <QMap>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QComboBox;

namespace orv {

// The company chooser of the approval pages' header row, with two live counts
// per company of the kind's pending requests: the user's and the others'.
class DropdownAziendePending : public QWidget {
    Q_OBJECT
public:
    struct Ingressi {
        QStringList aziende;
        QString tipo;
        QString emailUtente;
        QStringList aziendeCollegate;
        QMap<QString, QString> emailPerAzienda;
        std::optional<QString> selezionata;
        std::function<QCoro::Task<void>(QString)> onChanged;
        int altezza = 36;
    };

    explicit DropdownAziendePending(Ingressi ingressi, QWidget *parent = nullptr);
    ~DropdownAziendePending() override;

    // The page built the chooser again with new inputs.
    void aggiornaIngressi(Ingressi ingressi);

    std::optional<QString> selezionata() const { return m_selezionata; }
    const Ingressi &ingressi() const { return m_ingressi; }
    ConteggioPending conteggio(const QString &azienda) const;
    QStringList aziendeTutte() const;
    // The fixed label shows instead of the list.
    bool etichettaFissaMostrata() const;
    QComboBox *tendina() const { return m_tendina; }
    int sottoscrizioni() const { return int(m_sottoscrizioni.size()); }

private:
    void applicaAutoSelezione();
    // Tells the page the new choice.
    void riporta(const QString &azienda);
    void ascoltaConteggi();
    void annullaSottoscrizioni();
    void ricostruisci();

    Ingressi m_ingressi;
    std::optional<QString> m_selezionata;
    QMap<QString, ConteggioPending> m_conteggi;
    std::vector<core::Subscription> m_sottoscrizioni;
    QComboBox *m_tendina = nullptr;
    QWidget *m_etichetta = nullptr;
};

} // namespace orv
