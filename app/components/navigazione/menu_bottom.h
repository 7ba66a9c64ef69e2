#pragma once

#include "components/navigazione/area_cliccabile.h"
#include "components/navigazione/componenti_condivisi.h"
#include "platform/core/stream.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <array>
#include <optional>

class QLabel;

namespace orv {

class MenuBottomModel : public TesselFlowModel {
public:
    void initState(QWidget *) override {}
    void dispose() override {}
};

// Parameters of the bottom bar.
struct MenuBottomParametri {
    FFIcon iconaMensa;
    FFIcon iconaHome;
    QString testo;
    AsyncAction azioneSinistra;
    AsyncAction azioneHome;
    bool modalitaMensa = false;
    bool mostraFreccia = false;
    AsyncAction azioneMenu;
    bool mostraMenu = false;
    std::optional<QColor> coloreSinistra;
    std::optional<QColor> coloreMenu;
};

// A large button of the bar: a rounded box that runs its action.
class BottoneBarra : public AreaCliccabile {
    Q_OBJECT
public:
    BottoneBarra(AsyncAction azione, QColor riempimento, qreal bordo, QWidget *parent = nullptr);
    QColor riempimento() const { return m_riempimento; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QColor m_riempimento;
    qreal m_bordo;
};

// The bar at the bottom of most pages: a wide left button (back, or the
// canteen), the square "Menu" button and "Home" ("bottone_sinistra",
// "bottone_menu", "bottone_home"). In canteen mode the left button follows
// the company-to-kitchen map live.
class MenuBottomWidget : public QWidget {
    Q_OBJECT
public:
    explicit MenuBottomWidget(MenuBottomParametri parametri, QWidget *parent = nullptr);

    BottoneBarra *sinistra() const { return m_sinistra; }
    BottoneBarra *menu() const { return m_menu; }
    BottoneBarra *home() const { return m_home; }
    // The label of the left button outside canteen mode.
    QString testoSinistra() const;
    // Shows or hides the Menu button.
    void impostaMostraMenu(bool mostra);

private:
    void aggiorna();

    MenuBottomParametri m_parametri;
    BottoneBarra *m_sinistra = nullptr;
    BottoneBarra *m_menu = nullptr;
    BottoneBarra *m_home = nullptr;
    QLabel *m_testo = nullptr;
};

// The ready-made bar of the newer pages: back, the menu sheet in the given
// mode (to users who may open it, decided again at every change of the
// user's record), home.
class BarraMenuPagina : public QWidget {
    Q_OBJECT
public:
    explicit BarraMenuPagina(const QString &modalita = QStringLiteral("quadro"),
                             QWidget *parent = nullptr);
    MenuBottomWidget *barra() const { return m_barra; }

private:
    QString m_modalita;
    MenuBottomWidget *m_barra = nullptr;
    core::Subscription m_record;
};

// Opens the menu sheet in a mode over the window of `context` and waits until
// it closes.
QCoro::Task<void> apriMenuQuadroEtc(QWidget *context, QString modalita);

class BSMenuQuadroEtcModel : public TesselFlowModel {
public:
    void initState(QWidget *context) override;
    void dispose() override;

    int pendingTimbratura = 0;
    int pendingPermesso = 0;
    int pendingFerie = 0;
    int pendingTrasferta = 0;
    // One model per button of either mode.
    std::array<std::unique_ptr<BottoneIconaNavModel>, 24> modelliBottoni;
};

// The menu sheet: the managers' grid in mode "quadro", the four kitchen
// buttons in any other mode. Every button closes the sheet and opens its page.
class BSMenuQuadroEtcWidget : public RiquadroNav {
    Q_OBJECT
public:
    explicit BSMenuQuadroEtcWidget(QString modalita, QWidget *parent = nullptr);
    ~BSMenuQuadroEtcWidget() override;

    QString modalita() const { return m_modalita; }
    bool modoQuadro() const { return m_modalita == QLatin1String("quadro"); }
    BSMenuQuadroEtcModel *modello() const { return m_model; }
    bool conteggiCaricati() const { return m_caricati; }

    // The buttons and titles now shown, in order.
    QList<BottoneIconaNavWidget *> bottoni() const;
    QStringList titoli() const;

    QSize sizeHint() const override;
    int heightForWidth(int w) const override;
    bool hasHeightForWidth() const override { return true; }

Q_SIGNALS:
    void conteggiArrivati();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void costruisci();
    void posizionaContenuto();
    QCoro::Task<void> caricaConteggi();
    QWidget *bottone(int indice, const QString &testo, const QString &icona, const QString &rotta,
                     std::optional<QColor> evidenza = std::nullopt, QWidget *iconaWidget = nullptr);

    QString m_modalita;
    BSMenuQuadroEtcModel *m_model = nullptr;
    QWidget *m_contenuto = nullptr;
    bool m_caricati = false;
    core::Subscription m_record;
};

} // namespace orv
