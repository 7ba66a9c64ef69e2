#pragma once

#include "platform/ui/overlay.h"
#include "tessel_flow/theme/icons.h"
#include "tessel_flow/utils/tessel_flow_model.h"
#include "tessel_flow/widgets/ff_button_widget.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <optional>

class QLabel;

namespace orv {

// Runs a button's action without letting a failure out of the click.
void eseguiAzione(const AsyncAction &azione, const char *dove);

// The models of the shared components: they hold nothing.
#define ORV_MODELLO_VUOTO(Nome)                                                                    \
    class Nome : public TesselFlowModel {                                                          \
    public:                                                                                        \
        void initState(QWidget *) override {}                                                      \
        void dispose() override {}                                                                 \
    };
ORV_MODELLO_VUOTO(HeaderGenericoModel)
ORV_MODELLO_VUOTO(BottoneStandardModel)
ORV_MODELLO_VUOTO(BottoneIconaNavModel)
ORV_MODELLO_VUOTO(RsppPlusModel)
ORV_MODELLO_VUOTO(BSloadingModel)
#undef ORV_MODELLO_VUOTO

// An icon as a widget, for the components that take a picture.
QWidget *iconaWidget(const FFIcon &icona, QWidget *parent = nullptr);

// A box with a fill, an outline and rounded corners (per corner).
class RiquadroNav : public QWidget {
    Q_OBJECT
public:
    explicit RiquadroNav(QWidget *parent = nullptr);

    QColor riempimento;
    QColor bordo = Qt::transparent;
    qreal spessoreBordo = 0;
    CornerRadii raggi;

protected:
    void paintEvent(QPaintEvent *) override;
};

// The teal bar at the top of a page: its bold white title ("titolo_pagina")
// and, when `nomeIndietro` is given, a back arrow of that name before it.
RiquadroNav *barraPagina(const QString &titolo, QWidget *pagina, const QString &nomeIndietro = {});

// The rounded title bar at the top of a page.
class HeaderGenericoWidget : public RiquadroNav {
    Q_OBJECT
public:
    HeaderGenericoWidget(const QString &titolo, QWidget *immagine,
                         std::optional<QColor> coloreSfondo = std::nullopt,
                         std::optional<QColor> coloreBordo = std::nullopt, bool conBordo = false,
                         QWidget *bottone = nullptr, QWidget *parent = nullptr);
    QString titoloMostrato() const;

private:
    QLabel *m_titolo = nullptr;
};

// A full-width text button that runs its action once at a time; with
// `occupato` it keeps its look and ignores clicks.
class BottoneStandardWidget : public QWidget {
    Q_OBJECT
public:
    BottoneStandardWidget(const QString &testo, QColor colore, AsyncAction azione,
                          bool occupato = false, QWidget *parent = nullptr);
    FFButtonWidget *bottone() const { return m_bottone; }

private:
    FFButtonWidget *m_bottone = nullptr;
};

// A full-width navigation bar: an icon box on the left and the label, which
// alone reacts to clicks.
class BottoneIconaNavWidget : public RiquadroNav {
    Q_OBJECT
public:
    BottoneIconaNavWidget(const QString &testo, QWidget *icona, AsyncAction azione,
                          std::optional<QColor> coloreEvidenza = std::nullopt,
                          QWidget *parent = nullptr);
    QString testoMostrato() const;
    QWidget *areaEtichetta() const { return m_area; }
    QWidget *boxIcona() const { return m_boxIcona; }

private:
    QWidget *m_area = nullptr;
    QWidget *m_boxIcona = nullptr;
    QLabel *m_testo = nullptr;
};

// The small circular add button.
class RsppPlusWidget : public RiquadroNav {
    Q_OBJECT
public:
    RsppPlusWidget(QColor coloreSfondo, QColor coloreIcona, AsyncAction azione,
                   QWidget *parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    AsyncAction m_azione;
};

// The content of the sheet shown while a server operation runs.
class BSloadingWidget : public RiquadroNav {
    Q_OBJECT
public:
    BSloadingWidget(const QString &testo, const QString &titolo, QWidget *parent = nullptr);
    bool titoloMostrato() const;
    QLabel *etichettaTesto() const { return m_testo; }

private:
    QLabel *m_titolo = nullptr;
    QLabel *m_testo = nullptr;
};

// The open loading sheet. The user cannot close it; this handle closes that
// very sheet, and nothing else, when it is told to or when it goes away.
class BSloadingAperto {
public:
    BSloadingAperto() = default;
    explicit BSloadingAperto(ui::ModalOverlay *foglio);
    ~BSloadingAperto();
    BSloadingAperto(BSloadingAperto &&other) noexcept;
    BSloadingAperto &operator=(BSloadingAperto &&other) noexcept;
    BSloadingAperto(const BSloadingAperto &) = delete;
    BSloadingAperto &operator=(const BSloadingAperto &) = delete;

    // Closes the sheet (once); a sheet that is already gone is left alone.
    void chiudi();
    bool aperto() const;
    ui::ModalOverlay *foglio() const { return m_foglio; }

private:
    QPointer<ui::ModalOverlay> m_foglio;
};

// Opens the loading sheet over the window of `context`.
[[nodiscard]] BSloadingAperto apriBSloading(QWidget *context, const QString &titolo,
                                            const QString &testo);

// The section heading of the menu sheet: the title in capitals and a thin
// line to the end of the row.
class IntestazioneSezioneMenu : public QWidget {
    Q_OBJECT
public:
    explicit IntestazioneSezioneMenu(const QString &titolo, QWidget *parent = nullptr);
};

} // namespace orv
