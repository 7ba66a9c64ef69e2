#pragma once

#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

class QPlainTextEdit;
class QLabel;

namespace orv {

class FFButtonWidget;

// The reason of a re-evaluation. Elements: "motivo_rivalutazione" (the
// field), "motivo_contatore", "rivalutazione_annulla", "rivalutazione_invia".
class RichiediRivalutazioneDialog : public QWidget {
    Q_OBJECT
public:
    explicit RichiediRivalutazioneDialog(QWidget *parent = nullptr);
    bool inviaAttivo() const;

private:
    void aggiorna();

    QPlainTextEdit *m_campo = nullptr;
    QLabel *m_contatore = nullptr;
    FFButtonWidget *m_invia = nullptr;
};

// Shows the dialog over the window of `context`; the reason trimmed, or none
// when it closed without sending.
QCoro::Task<std::optional<QString>> mostraRichiediRivalutazioneDialog(QWidget *context);

} // namespace orv
