#pragma once

#include "amministrazione/logica_incarichi_lista.h"
#include "backend/schema/info_utenti_record.h"

#include <QWidget>

#include <optional>

class QLabel;

namespace orv {

// One person of the staff list: the name, the number, company, role and
// superiors, the safety-role lines and the expiry badge. It has no tap action.
class HRdipendenteV2Widget : public QWidget {
    Q_OBJECT
public:
    HRdipendenteV2Widget(const InfoUtentiRecord &record,
                         const std::optional<IncarichiPersona> &incarichi,
                         QWidget *parent = nullptr);

    QString nome() const;
    QString sottotitolo() const;
    QStringList righe() const;
    // The expiry badge's text, empty when none.
    QString avviso() const;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QLabel *m_nome = nullptr;
    QLabel *m_sottotitolo = nullptr;
    QList<QLabel *> m_righe;
    QLabel *m_avviso = nullptr;
};

// The subtitle of a person's row: number, company and role, then the superiors.
QString sottotitoloDipendente(const InfoUtentiRecord &record);

} // namespace orv
