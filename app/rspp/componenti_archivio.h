#pragma once

#include "rspp/popup_mattoni/popup_bricks.h"
#include "tessel_flow/utils/tessel_flow_model.h"
#include "tessel_flow/widgets/ff_button_widget.h"

#include <QColor>
#include <QFont>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QGridLayout;
class QHBoxLayout;

namespace orv {

// The archive's component models: they hold nothing of their own.
#define ORV_MODELLO_ARCHIVIO(Nome)                                                                 \
    class Nome : public TesselFlowModel {                                                          \
    public:                                                                                        \
        void initState(QWidget *) override {}                                                      \
        void dispose() override {}                                                                 \
    };
ORV_MODELLO_ARCHIVIO(RsppBottoneCreaModel)
ORV_MODELLO_ARCHIVIO(RsppChip2righeModel)
ORV_MODELLO_ARCHIVIO(RsppChipModel)
ORV_MODELLO_ARCHIVIO(RsppDataRowModel)
ORV_MODELLO_ARCHIVIO(RsppDipendenteRowModel)
ORV_MODELLO_ARCHIVIO(RsppDocRowModel)
ORV_MODELLO_ARCHIVIO(RsppHeaderModel)
#undef ORV_MODELLO_ARCHIVIO

// Text on at most `righe` lines, the last one cut with an ellipsis; so is a
// word longer than a line.
class TestoRidotto : public QWidget {
    Q_OBJECT
public:
    TestoRidotto(const QString &testo, const QFont &font, const QColor &colore, int righe,
                 Qt::Alignment allineamento = Qt::AlignLeft | Qt::AlignVCenter,
                 QWidget *parent = nullptr);
    QString testo() const { return m_testo; }
    // The lines as drawn at the current width.
    QStringList righeMostrate() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return m_righe > 1; }
    int heightForWidth(int w) const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QStringList righePer(int larghezza) const;

    QString m_testo;
    QFont m_font;
    QColor m_colore;
    int m_righe;
    Qt::Alignment m_allineamento;
};

// A fully rounded label with a black outline of 1.5, on one line.
class PillolaArchivio : public RiquadroPopup {
    Q_OBJECT
public:
    PillolaArchivio(const QString &testo, QColor riempimento, QWidget *parent = nullptr);
    QString testo() const;

private:
    TestoRidotto *m_testo = nullptr;
};

// A white circle of 28 with an icon that awaits its action; without one it
// does nothing.
class BottoneTondoArchivio : public RiquadroPopup {
    Q_OBJECT
public:
    BottoneTondoArchivio(const QString &icona, qreal dimensioneIcona, QColor riempimento,
                         QColor coloreIcona, AsyncAction azione, QWidget *parent = nullptr);
};

// The two-line capsule of the tab switch and of the filter bars.
class RsppChip2righeWidget : public RiquadroPopup {
    Q_OBJECT
public:
    RsppChip2righeWidget(const QString &riga1, const QString &riga2, QColor sfondo,
                         qreal dimensioneTesto, bool icona, AsyncAction azione = {},
                         QWidget *parent = nullptr);
    QStringList righe() const;

private:
    TestoRidotto *m_riga1 = nullptr;
    TestoRidotto *m_riga2 = nullptr;
};

// The create button of the folder menu.
class RsppBottoneCreaWidget : public RiquadroPopup {
    Q_OBJECT
public:
    explicit RsppBottoneCreaWidget(const QString &etichetta, AsyncAction azione = {},
                                   QWidget *parent = nullptr);
    QString etichetta() const { return m_etichetta; }

private:
    QString m_etichetta;
};

// A scope chip: a file icon and the label; only the label is tappable.
class RsppChipWidget : public RiquadroPopup {
    Q_OBJECT
public:
    RsppChipWidget(const QString &etichetta, QColor sfondo, AsyncAction azione,
                   QWidget *parent = nullptr);
    QString etichetta() const { return m_etichetta; }
    QWidget *icona() const { return m_icona; }

private:
    QString m_etichetta;
    QWidget *m_icona = nullptr;
};

// The green greeting header with the profile button ("header_profilo").
class RsppHeaderWidget : public RiquadroPopup {
    Q_OBJECT
public:
    RsppHeaderWidget(const QString &nome, AsyncAction profilo, QWidget *parent = nullptr);
};

// The scope's referents and counts: four pills that wrap.
struct DatiRigaDati {
    QString hr;
    QString rspp;
    QString persone;
    QString inScadenza;
    QString critici;
    AsyncAction azioneHr;
    AsyncAction azioneRspp;
    AsyncAction azioneConteggi;
};
class RsppDataRowWidget : public QWidget {
    Q_OBJECT
public:
    explicit RsppDataRowWidget(const DatiRigaDati &dati, QWidget *parent = nullptr);
};

// One document row: title (two lines at most), two pills and the eye
// ("<name>_occhio" once named with setChiave).
class RsppDocRowWidget : public RiquadroPopup {
    Q_OBJECT
public:
    RsppDocRowWidget(const QString &titolo, const QString &pill1, const QString &pill2,
                     AsyncAction vista, QColor sfondo, std::optional<qreal> dimensioneTitolo,
                     QWidget *parent = nullptr);
    void setChiave(const QString &chiave);
    QString titolo() const;
    QStringList pillole() const;

private:
    TestoRidotto *m_titolo = nullptr;
    PillolaArchivio *m_pill1 = nullptr;
    PillolaArchivio *m_pill2 = nullptr;
    QWidget *m_occhio = nullptr;
};

// The row that opens and closes a sub-folder of a list.
class RigaCartellaArchivio : public RiquadroPopup {
    Q_OBJECT
public:
    RigaCartellaArchivio(int numero, bool aperta, std::function<void()> tocco,
                         const std::optional<QString> &etichetta = std::nullopt,
                         QWidget *parent = nullptr);
    QString etichetta() const { return m_etichetta; }
    bool aperta() const { return m_aperta; }

private:
    QString m_etichetta;
    bool m_aperta;
};

// One employee row: one line at 420 of width or more, two lines below.
struct DatiRigaDipendente {
    QString nome;
    QString pill1;
    QString pill2;
    AsyncAction vista;
    // The "+" ("dip_row_aggiungi") is drawn only with an add action.
    AsyncAction aggiungi;
    QColor sfondo = Qt::white;
    QColor colorePill2 = Qt::white;
};
class RsppDipendenteRowWidget : public RiquadroPopup {
    Q_OBJECT
public:
    static constexpr int kLarghezzaUnaRiga = 420;

    explicit RsppDipendenteRowWidget(const DatiRigaDipendente &dati, QWidget *parent = nullptr);
    void setChiave(const QString &chiave);
    bool suUnaRiga() const { return m_unaRiga; }
    QString nome() const;
    QStringList pillole() const;
    bool conAggiungi() const { return m_aggiungi != nullptr; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void disponi(bool unaRiga);

    QGridLayout *m_griglia = nullptr;
    TestoRidotto *m_nome = nullptr;
    PillolaArchivio *m_pill1 = nullptr;
    PillolaArchivio *m_pill2 = nullptr;
    QWidget *m_pillole = nullptr;
    QHBoxLayout *m_rigaPillole = nullptr;
    QWidget *m_bottoni = nullptr;
    QWidget *m_aggiungi = nullptr;
    QWidget *m_occhio = nullptr;
    bool m_unaRiga = true;
};

// The grey scrolling filter column: top part, filters, "AZZERA".
class ColonnaFiltriRspp : public RiquadroPopup {
    Q_OBJECT
public:
    ColonnaFiltriRspp(QWidget *sopra, QWidget *corpo, std::function<void()> azzera,
                      QWidget *parent = nullptr);
};

} // namespace orv
