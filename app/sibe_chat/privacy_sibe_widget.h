#pragma once

#include "components/navigazione/componenti_condivisi.h"
#include "components/navigazione/menu_bottom.h"
#include "tessel_flow/utils/tessel_flow_model.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <memory>

class QVBoxLayout;

namespace orv {

class AuthUserStreamWidget;
class FFButtonWidget;

class PrivacySibeModel : public TesselFlowModel {
public:
    void initState(QWidget *context) override;
    void dispose() override;

    // Requests waiting for the user's decision, for the colour of "Menu".
    int pendingTotale = 0;
    std::unique_ptr<BottoneIconaNavModel> bottoneIconaNavModel;
    std::unique_ptr<MenuBottomModel> menuBottomModel;
};

// The page of route "privacySibe": what happens to the questions asked to
// the assistant, and the user's choice. "Accetto" stores the consent with
// its time and opens the chat once the user's record shows it; "Rifiuto"
// stores the refusal and goes to the time home page. A refused write is
// shown and the page stays. Elements: "privacy_sibe_testo",
// "privacy_sibe_policy", "privacy_sibe_accetto", "privacy_sibe_rifiuto".
class PrivacySibeWidget : public QWidget {
    Q_OBJECT
public:
    // How long "Accetto" waits for the record to show the consent.
    static constexpr std::chrono::milliseconds kAttesaConsenso{5000};

    explicit PrivacySibeWidget(QWidget *parent = nullptr);
    ~PrivacySibeWidget() override;

    PrivacySibeModel *modello() const { return m_model; }
    // The four paragraphs of the consent text, one blank line apart.
    static QString testoConsenso();

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    void montaBarra();
    QCoro::Task<void> contaPending();
    QCoro::Task<void> accetta();
    QCoro::Task<void> rifiuta();
    // Writes the user's choice; false (with the message shown) when refused.
    QCoro::Task<bool> scrivi(bool consenso);

    PrivacySibeModel *m_model = nullptr;
    QVBoxLayout *m_postoBarra = nullptr;
    QPointer<AuthUserStreamWidget> m_barra;
};

} // namespace orv
