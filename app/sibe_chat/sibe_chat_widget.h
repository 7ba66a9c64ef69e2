#pragma once

#include "tessel_flow/utils/tessel_flow_model.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <optional>

class QLineEdit;
class QLabel;

namespace orv {

class RiquadroNav;
class SessioniSibe;
class SibeChatList;
class TesselFlowIconButton;
namespace ui {
class SideDrawer;
}

// The chat page's values.
class SibeChatModel : public TesselFlowModel {
public:
    void initState(QWidget *) override {}
    void dispose() override {}

    // The conversation shown and written to; empty until after the first frame.
    QString sessioneAperta;
    bool occupato = false;
    // The text on its way, drawn as the user's bubble until the server's copy arrives.
    std::optional<QString> messaggioInVolo;
    // The text of the last failed send.
    std::optional<QString> erroreInvio;
};

// The page of route "SibeChat": the chat with the assistant, and the saved
// conversations beside it from 900 of width, else in a side drawer opened
// from the header. Each visit starts a new conversation. Elements:
// "sibe_indietro", "sibe_cronologia", "sibe_nuova", "sibe_errore",
// "sibe_campo", "sibe_invia", "sibe_colonna_sessioni".
class SibeChatWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr int kLarghezzaAmpia = 900;
    static constexpr int kLarghezzaColonna = 280;

    explicit SibeChatWidget(QWidget *parent = nullptr);
    ~SibeChatWidget() override;

    SibeChatModel *modello() const { return m_model; }
    bool layoutAmpio() const { return m_ampio; }
    ui::SideDrawer *drawer() const { return m_drawer; }
    SibeChatList *lista() const { return m_lista; }
    SessioniSibe *sessioni() const { return m_sessioni; }

    void _nuovaSessione();
    void _apriSessione(const QString &id);
    void _chiudiDrawer();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *_chat();
    QWidget *_colonnaSessioni();
    void disponi(bool ampio);
    void aggiorna();
    QCoro::Task<void> invia();

    SibeChatModel *m_model = nullptr;
    bool m_ampio = false;
    bool m_disposto = false;
    QWidget *m_colonna = nullptr;
    SessioniSibe *m_sessioni = nullptr;
    ui::SideDrawer *m_drawer = nullptr;
    SibeChatList *m_lista = nullptr;
    TesselFlowIconButton *m_cronologia = nullptr;
    RiquadroNav *m_boxErrore = nullptr;
    QLabel *m_testoErrore = nullptr;
    QLineEdit *m_campo = nullptr;
    TesselFlowIconButton *m_invia = nullptr;
};

} // namespace orv
