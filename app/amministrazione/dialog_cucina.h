#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QLineEdit;
class QPushButton;

namespace orv {

// One company's kitchen id, typed or picked among the kitchens already in use.
// Elements: "campo_nome_cucina" (the field), "chip_cucina" (each chip, its
// text the kitchen id), "dialog_cucina_annulla", "dialog_cucina_salva".
class DialogCucina : public QWidget {
    Q_OBJECT
public:
    DialogCucina(QString azienda, QString cucinaAttuale, QStringList cucineNote,
                 QWidget *parent = nullptr);

    QLineEdit *campo() const { return m_campo; }
    QList<QPushButton *> chip() const { return m_chip; }

private:
    QLineEdit *m_campo = nullptr;
    QList<QPushButton *> m_chip;
};

// Shows the dialog over the window of `context`: the field's text trimmed
// (possibly empty), or none when it was cancelled or dismissed.
QCoro::Task<std::optional<QString>> mostraDialogCucina(QWidget *context, QString azienda,
                                                       QString cucinaAttuale,
                                                       QStringList cucineNote);

// The kitchen ids of the map's values, each once, in order of first appearance.
QStringList cucineNote(const QStringList &valori);

// The message of a successful `assegnaCucina` for the new kitchen id.
QString testoSuccessoAssegnaCucina(const QString &azienda, const QString &cucina);

// The whole change of one company's kitchen: the dialog; nothing when it is
// cancelled or gives the current value; otherwise `inCorso(true)`, the call
// of `assegnaCucina` (60 s, no retries), its outcome at the bottom of the
// window (nothing when `context` has gone meanwhile), `inCorso(false)`.
QCoro::Task<void> modificaCucinaAzienda(QWidget *context, QString azienda, QString cucinaAttuale,
                                        QStringList cucineNote,
                                        std::function<void(bool)> inCorso = {});

} // namespace orv
