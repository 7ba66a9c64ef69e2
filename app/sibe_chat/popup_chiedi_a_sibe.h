/*
 * Declares a chat dialog that holds its own messages and receives, as functions, both the way to
 * send a question and the way to make a session id. Sending is a coroutine, while the busy state,
 * session id and messages are open to reading from outside. The count of questions against a fixed
 * maximum decides when the conversation is used up.
 */
#pragma once

#include "custom_code/actions/invia_messaggio_sibe.h"

#include <QCoro/QCoroTask>
#include <QLabel>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QLineEdit;
class QScrollArea;
class QVBoxLayout;

namespace orv {

class TesselFlowIconButton;

// A label that shows its text on one line, cut with an ellipsis.
class EtichettaTroncata : public QLabel {
    Q_OBJECT
public:
    EtichettaTroncata(const QString &testo, QWidget *parent = nullptr);
    QString testoCompleto() const { return m_testo; }
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // The uncut text, which testoCompleto() returns whatever the label is showing.
    QString m_testo;
};

// The dialog of apriChiediASibe. Elements: "sibe_doc_titolo",
// "suggerita_0".."suggerita_4", "sibe_doc_errore", "sibe_doc_attesa",
// "sibe_doc_tetto", "sibe_doc_campo", "sibe_doc_invia".
class PopupChiediASibe : public QWidget {
    Q_OBJECT
public:
    using Invia = std::function<QCoro::Task<EsitoSibe>(QString messaggio, QString sessionId,
                                                       std::optional<ContestoSibe> contesto)>;
    using GeneraSessionId = std::function<QString()>;

    static constexpr int kMassimoDomande = 8;
    static constexpr int kLarghezzaAmpia = 640;
    static constexpr int kLarghezzaStretta = 320;
    static constexpr int kVistaAmpia = 700;

    // Both flags start false, so a message made from its text alone is neither the user's nor an
    // error.
    struct Messaggio {
        QString testo;
        bool utente = false;
        bool errore = false;
    };

    PopupChiediASibe(ContestoSibe contesto, QString etichetta, Invia invia,
                     GeneraSessionId generaSessionId, int larghezzaVista,
                     QWidget *parent = nullptr);
    ~PopupChiediASibe() override;

    // The frame's width for a view of this width.
    static int larghezzaPer(int larghezzaVista);
    static const QStringList &domandeSuggerite();

    // Gives a reference to the live list, so a caller that needs a fixed state must copy it.
    const QList<Messaggio> &messaggi() const { return m_messaggi; }
    bool occupato() const { return m_occupato; }
    std::optional<QString> sessionId() const { return m_sessionId; }
    int domande() const;
    // With kMassimoDomande at 8, seven questions give false and the eighth gives true.
    bool esaurite() const { return domande() >= kMassimoDomande; }
    QWidget *cornice() const { return m_cornice; }
    QSize sizeHint() const override;

    // The default nullopt is distinct from an empty string, so a call without text can be told
    // from one with an empty text.
    QCoro::Task<void> _invia(std::optional<QString> testo = std::nullopt);

private:
    void ridisegna();
    void aFondo();

    ContestoSibe m_contesto;
    QString m_etichetta;
    Invia m_invia;
    GeneraSessionId m_generaSessionId;
    QList<Messaggio> m_messaggi;
    bool m_occupato = false;
    std::optional<QString> m_sessionId;

    QWidget *m_cornice = nullptr;
    QWidget *m_suggerite = nullptr;
    QScrollArea *m_scatola = nullptr;
    QVBoxLayout *m_righe = nullptr;
    QWidget *m_tetto = nullptr;
    QWidget *m_rigaInput = nullptr;
    QLineEdit *m_campo = nullptr;
    TesselFlowIconButton *m_bottoneInvia = nullptr;
};

} // namespace orv
