/*
 * Builds and paints the parts a request card is made of: the hand-drawn tick box, the pair of
 * decision boxes, the grid of label and value rows, and the bordered background. The grid comes
 * first, as the card's own layout, and rows are then appended to it; righeScheda reads them back
 * as text. A toggle is written into the model's optional through a raw pointer before the action
 * starts, so that optional must last as long as the box can be toggled. cambiaSoloTesti tells
 * whether a stored change can be shown by mostraTesti alone.
 */
#include "componenti_a/componenti/componenti_time/quadri_time/scheda_decisione.h"

#include "components/navigazione/componenti_condivisi.h"
#include "components/navigazione/testo_con_stile.h"
#include "platform/ui/plain_text.h"
#include "tessel_flow/theme/tessel_flow_theme.h"
#include "tessel_flow/utils/date_format.h"
#include "tessel_flow/widgets/comando_da_tastiera.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace orv {

namespace {

class BoxSpunta : public QCheckBox {
public:
    using QCheckBox::QCheckBox;
    QSize sizeHint() const override { return {kLato, kLato}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    // A plain QCheckBox takes clicks where the style places its indicator and label; this one
    // draws its own square, so the whole widget is made the target.
    bool hitButton(const QPoint &pos) const override { return rect().contains(pos); }
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Flush left and centred in height: in a widget 42 high the square would start at y = (42
        // - 20) / 2 = 11.
        const QRectF quadrato(QPointF(0, (height() - kLato) / 2.0), QSizeF(kLato, kLato));
        if (isChecked()) {
            p.setPen(Qt::NoPen);
            p.setBrush(Qt::black);
            p.drawRoundedRect(quadrato, kRaggio, kRaggio);
            return;
        }
        p.setPen(QPen(Qt::black, kBordo));
        p.setBrush(Qt::NoBrush);
        // A pen is centred on its path, so the outline moves in by half its width. With a border
        // of 2 the path lies 1 inside each edge with radius 3, and its outer edge has the same
        // size and radius 4 as the filled square.
        const qreal meta = kBordo / 2.0;
        p.drawRoundedRect(quadrato.adjusted(meta, meta, -meta, -meta), kRaggio - meta,
                          kRaggio - meta);
    }

private:
    static constexpr int kLato = 20;
    static constexpr int kBordo = 2;
    static constexpr qreal kRaggio = 4;
};

} // namespace

QCheckBox *boxSpunta(QWidget *parent) {
    return new BoxSpunta(parent);
}

void boxDaTastiera(QCheckBox *box) {
    rendiRaggiungibile(box, [box] { box->click(); });
    // Around the square, inside the coloured circle.
    anelloFuori(box, CornerRadii::all(4));
}

QCheckBox *boxDecisione(QWidget *scheda, const QString &nome, QColor cerchio,
                        std::optional<bool> *valore, std::function<AsyncAction(bool)> azione,
                        bool bloccata, QWidget *parent) {
    auto *tondo = new RiquadroNav(parent);
    tondo->riempimento = cerchio;
    // A radius of 21 is half the side of 42, which turns the rounded square into a circle.
    tondo->raggi = CornerRadii{21, 21, 21, 21};
    tondo->setFixedSize(42, 42);
    QCheckBox *box = boxSpunta(tondo);
    box->setObjectName(nome);
    // Set before toggled is connected below, so showing a stored tick does not run the action. An
    // optional without a value shows as not ticked.
    box->setChecked(valore->value_or(false));
    box->setEnabled(!bloccata);
    boxDaTastiera(box);
    auto *centro = new QHBoxLayout(tondo);
    centro->setContentsMargins(0, 0, 0, 0);
    centro->addWidget(box, 0, Qt::AlignCenter);
    QPointer<QWidget> guardia(scheda);
    // The new value is stored before the action runs, so an action that reads the model finds it
    // there. Clearing the box runs the action too, with false. The card is the context object, so
    // the connection ends with it.
    QObject::connect(box, &QCheckBox::toggled, scheda, [guardia, valore, azione](bool spuntata) {
        if (!guardia)
            return;
        *valore = spuntata;
        guardia->update();
        eseguiAzione(azione(spuntata), "SchedaDecisione");
    });
    return box;
}

BoxDecisione colonnaDecisione(QWidget *scheda, const QString &id, ModelloSchedaDecisione *modello,
                              AsyncAction onApprova, AsyncAction onRifiuta, bool bloccata,
                              int spazio) {
    const auto theme = TesselFlowTheme::of(scheda);
    BoxDecisione out;
    out.colonna = new QWidget(scheda);
    auto *l = new QVBoxLayout(out.colonna);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(spazio);
    // Fits an action without arguments to boxDecisione, which passes the tick: the value is
    // ignored, so ticking and clearing start the same action.
    const auto sempre = [](AsyncAction a) { return [a](bool) { return a; }; };
    out.approva =
        boxDecisione(scheda, QStringLiteral("approva_") + id, theme->success(),
                     &modello->checkboxValue1, sempre(std::move(onApprova)), bloccata, out.colonna);
    out.rifiuta =
        boxDecisione(scheda, QStringLiteral("rifiuta_") + id, theme->accent1(),
                     &modello->checkboxValue2, sempre(std::move(onRifiuta)), bloccata, out.colonna);
    // The function above returns the tick box, but the column must hold the coloured circle around
    // it, which is the box's parent.
    l->addWidget(out.approva->parentWidget());
    l->addWidget(out.rifiuta->parentWidget());
    return out;
}

QGridLayout *grigliaDettagli(QWidget *scheda) {
    auto *riga = new QHBoxLayout(scheda);
    riga->setContentsMargins(14, 10, 10, 10);
    riga->setSpacing(8);
    auto *dettagli = new QWidget(scheda);
    auto *griglia = new QGridLayout(dettagli);
    griglia->setContentsMargins(0, 0, 0, 0);
    griglia->setHorizontalSpacing(6);
    griglia->setVerticalSpacing(2);
    // Column 2 holds no widgets and takes the spare width, which keeps labels and values together
    // at the left.
    griglia->setColumnStretch(2, 1);
    riga->addWidget(dettagli, 1);
    return griglia;
}

QLabel *rigaScheda(QGridLayout *griglia, const QString &etichetta, const QString &valore,
                   bool medio) {
    QWidget *padre = griglia->parentWidget();
    const auto theme = TesselFlowTheme::of(padre);
    // An empty QGridLayout already reports one row, so the first detail goes to row 1 and row 0
    // stays empty. Each later call appends below the last row.
    const int r = griglia->rowCount();
    const TextStyle stileEtichetta = medio ? theme->bodyMedium() : theme->bodyLarge();
    const TextStyle stileValore =
        medio ? theme->bodySmall() : theme->bodyLarge().override({.fontWeight = 800});
    griglia->addWidget(testoConStile(etichetta, stileEtichetta, padre), r, 0);
    auto *testo = testoConStile(valore, stileValore, padre);
    testo->setObjectName(QStringLiteral("riga_") + etichetta);
    griglia->addWidget(testo, r, 1);
    return testo;
}

void rigaRivalutazione(QGridLayout *griglia, const QString &motivo) {
    QWidget *padre = griglia->parentWidget();
    const int r = griglia->rowCount();
    griglia->addWidget(iconaWidget(FFIcon{QStringLiteral("sync"), 18, QColor(Qt::black)}, padre), r,
                       0, Qt::AlignLeft | Qt::AlignVCenter);
    // Used for both the row and its tooltip, so an empty reason reads "-" in both.
    const QString motivoMostrato = motivo.isEmpty() ? QStringLiteral("-") : motivo;
    auto *testo = testoConStile(QStringLiteral("RIVALUTAZIONE: ") + motivoMostrato,
                                TesselFlowTheme::of(padre)->bodySmall(), padre);
    testo->setObjectName(QStringLiteral("riga_rivalutazione"));
    testo->setWordWrap(true);
    testo->setMaximumWidth(200);
    testo->setToolTip(ui::plainToolTip(motivoMostrato));
    griglia->addWidget(testo, r, 1);
}

QStringList righeScheda(const QGridLayout *griglia) {
    QStringList out;
    for (int r = 0; r < griglia->rowCount(); ++r) {
        QStringList parti;
        for (int c = 0; c < 3; ++c) {
            if (QLayoutItem *item = griglia->itemAtPosition(r, c)) {
                // Cells without a widget, widgets that are not labels and labels without text add
                // nothing, and a row left with no parts is dropped. The cells "FINE:" and "4/5
                // 9:00" become "FINE: 4/5 9:00".
                if (auto *l = qobject_cast<QLabel *>(item->widget()); l && !l->text().isEmpty())
                    parti << l->text();
            }
        }
        if (!parti.isEmpty())
            out << parti.join(QLatin1Char(' '));
    }
    return out;
}

// With `testi` = {"fine"}, going from {fine: 1, stato: "zero"} to {fine: 2, stato: "zero"} gives
// true, while a different or absent `stato` gives false. Identical maps give true as well.
bool cambiaSoloTesti(const QVariantMap &prima, const QVariantMap &dopo, const QStringList &testi) {
    const auto soloTesti = [&](const QVariantMap &a, const QVariantMap &b) {
        for (auto it = a.cbegin(); it != a.cend(); ++it) {
            if (testi.contains(it.key()))
                continue;
            const auto altro = b.constFind(it.key());
            if (altro == b.cend() || altro.value() != it.value())
                return false;
        }
        return true;
    };
    // Both ways: a field that appeared or went counts as a change.
    return soloTesti(prima, dopo) && soloTesti(dopo, prima);
}

void mostraTesti(const QList<QLabel *> &etichette, const QStringList &testi) {
    // Stops at the shorter list: surplus labels keep their old text and surplus texts are ignored.
    for (qsizetype i = 0; i < etichette.size() && i < testi.size(); ++i)
        ui::setPlainText(etichette[i], testi[i]);
}

void disegnaScheda(QWidget *scheda, QColor bordo) {
    QPainter p(scheda);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(bordo, 2));
    p.setBrush(Qt::white);
    // The pen of 2 reaches 1 to each side of the path, so the path is pulled in by 1; on the
    // widget's edge the outer half of the border would be clipped.
    p.drawRoundedRect(QRectF(scheda->rect()).adjusted(1, 1, -1, -1), 12, 12);
}

QString giornoOra(bool presente, const QDateTime &d) {
    return presente ? dateTimeFormat(QStringLiteral("d/M H:mm"), d) : QStringLiteral("-");
}

} // namespace orv
