/*
 * Builds the parts of the document dialogs: date choice, labels, icons, date rows, category
 * dropdowns and a scrolling list. The builders keep no choices of their own: the dialog holds the
 * values, and the parts report back through callbacks or write through the pointers they are
 * given. A change of category then calls the dialog's ridisegna, which can empty the body with
 * svuotaPosto() and build it again from the new values.
 */
#include "rspp/documenti/parti_dialoghi.h"

#include "components/navigazione/stato_query.h"
#include "platform/core/clock.h"
#include "platform/ui/dialogs.h"
#include "rspp/documenti_archivio.h"
#include "rspp/popup_mattoni/popup_bricks.h"
#include "tessel_flow/theme/icons.h"
#include "tessel_flow/theme/tessel_flow_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace orv {

// Starts from the current day or, without one, from today. Cancelling returns no date even when
// attuale holds one, so a caller that wants to keep the old value must not store the answer
// unchecked.
QCoro::Task<DataFacoltativa> scegliGiornoDocumento(QWidget *context, DataFacoltativa attuale,
                                                   QString aiuto) {
    const QDate iniziale = attuale ? giornoArchivio(*attuale) : core::clock().today();
    ui::DatePickerTexts testi;
    if (!aiuto.isEmpty())
        testi.help = aiuto;
    const QDate primo(2000, 1, 1);
    const QDate ultimo(2100, 1, 1);
    // The application's one picker look.
    const std::optional<ui::DatePickerLook> aspetto;
    const std::optional<QDate> scelto =
        co_await ui::showDatePicker(context, iniziale, primo, ultimo, aspetto, testi);
    if (!scelto)
        co_return std::nullopt;
    // The day is fixed at midnight in Rome, whatever the computer's time zone: 5 March becomes
    // 23:00 UTC of 4 March.
    co_return QDateTime(*scelto, QTime(0, 0), core::romeTimeZone());
}

QLabel *testoPopup(const QString &testo, qreal size, bool grassetto, QWidget *parent) {
    auto *l = new QLabel(testo, parent);
    l->setTextFormat(Qt::PlainText);
    QFont f = TesselFlowTheme::of(parent)->bodyMedium().toFont();
    f.setPointSizeF(size);
    f.setBold(grassetto);
    l->setFont(f);
    return l;
}

QWidget *iconaPopup(const QString &nome, qreal size, QWidget *parent) {
    auto *l = new QLabel(parent);
    l->setPixmap(iconPixmap(nome, size, Qt::black));
    l->setFixedSize(int(size), int(size));
    return l;
}

// The part names derive from chiave: "scadenza" gives "scadenza_valore" and "scadenza_azzera".
QWidget *rigaDataDocumento(const QString &etichetta, const QString &chiave,
                           const DataFacoltativa &data, std::function<void()> scegli,
                           std::function<void()> azzera, QWidget *parent) {
    auto *riga = new RiquadroPopup(kCremaPopup, Qt::black, 1.5, 12, parent);
    riga->setObjectName(chiave);
    riga->setCursor(Qt::PointingHandCursor);
    riga->setAzione(std::move(scegli));
    riga->setFixedHeight(44);
    auto *h = new QHBoxLayout(riga);
    h->setContentsMargins(14, 0, 10, 0);
    h->addWidget(testoPopup(etichetta, 13, false, riga));
    h->addStretch();
    auto *valore =
        testoPopup(data ? testoGiorno(giornoArchivio(*data)) : QStringLiteral("—"), 14, true, riga);
    valore->setObjectName(chiave + QStringLiteral("_valore"));
    h->addWidget(valore);
    h->addSpacing(8);
    // The cross needs both a date to clear and a way to clear it; otherwise the calendar icon
    // takes its place. It is a box of its own, with an action separate from the row's.
    if (data && azzera) {
        auto *x = new RiquadroPopup(Qt::transparent, Qt::transparent, 0, 0, riga);
        x->setObjectName(chiave + QStringLiteral("_azzera"));
        x->setFixedSize(24, 24);
        x->setAzione(std::move(azzera));
        auto *lx = new QHBoxLayout(x);
        lx->setContentsMargins(0, 0, 0, 0);
        lx->addWidget(iconaPopup(QStringLiteral("close"), 20, x));
        h->addWidget(x);
    } else {
        h->addWidget(iconaPopup(QStringLiteral("calendar_today"), 20, riga));
    }
    return riga;
}

// Deletion waits for the event loop because the emptying may start from one of these widgets. Only
// widgets go: posto keeps its layout, along with any spacer added straight to it.
void svuotaPosto(QWidget *posto) {
    for (QWidget *vecchio : posto->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        vecchio->hide();
        vecchio->deleteLater();
    }
}

// Has no parent yet, so whoever receives it must place it in a widget that takes ownership.
QWidget *nuovoPostoPopup(const QString &nome) {
    auto *w = new QWidget;
    w->setObjectName(nome);
    auto *l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(10);
    return w;
}

// Without a list it shows the read error or a waiting mark; once a list is there, fallite no
// longer counts. The dropdowns keep the two raw pointers, so categoria and sottocategoria must
// outlive them, as members of the dialog do.
void sezioneCategoria(QBoxLayout *l, QWidget *parent, const QString &prefisso,
                      const std::optional<QList<DocCategorieRecord>> &categorie, bool fallite,
                      std::optional<DocCategorieRecord> *categoria,
                      std::optional<QString> *sottocategoria, std::function<void()> ridisegna) {
    if (!categorie) {
        if (fallite) {
            l->addWidget(new ErroreLettura(parent));
            return;
        }
        QLabel *attesa = testoPopup(QStringLiteral("…"), 14, true, parent);
        attesa->setObjectName(prefisso + QStringLiteral("_attesa_categorie"));
        attesa->setAlignment(Qt::AlignCenter);
        l->addWidget(attesa);
        return;
    }
    auto *tendina = new TendinaPopup<DocCategorieRecord>(
        QStringLiteral("categoria"), *categoria, *categorie,
        [](const DocCategorieRecord &c) { return c.label(); },
        [categoria, sottocategoria, ridisegna](const DocCategorieRecord &c) {
            *categoria = c;
            // The old subcategory belongs to the old category. It must go before the redraw, which
            // would otherwise offer it as the current choice.
            sottocategoria->reset();
            ridisegna();
        },
        false, parent);
    tendina->setObjectName(prefisso + QStringLiteral("_categoria"));
    l->addWidget(tendina);
    if (!*categoria || (*categoria)->sottocategorie().isEmpty())
        return;
    // Shows the label from etichettaTipo() but stores the raw value.
    auto *sotto = new TendinaPopup<QString>(
        QStringLiteral("sottocategoria"), *sottocategoria, (*categoria)->sottocategorie(),
        [](const QString &s) { return etichettaTipo(s, QString()); },
        [sottocategoria, ridisegna](const QString &s) {
            *sottocategoria = s;
            ridisegna();
        },
        false, parent);
    sotto->setObjectName(prefisso + QStringLiteral("_sottocategoria"));
    l->addWidget(sotto);
}

namespace {

// A scroll area that asks for the full height of its rows, so a dialog grows with them and scrolls
// when it gets less room.
class ScorrimentoRighe : public QScrollArea {
public:
    ScorrimentoRighe(QWidget *righe, int larghezza, QWidget *parent)
        : QScrollArea(parent)
        , m_larghezza(larghezza) {
        setFrameShape(QFrame::NoFrame);
        setWidgetResizable(true);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setWidget(righe);
        // Must follow setWidget(), which turns the background fill of the rows on.
        viewport()->setAutoFillBackground(false);
        righe->setAutoFillBackground(false);
        setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    }
    QSize sizeHint() const override { return {m_larghezza, altezzaRighe()}; }
    QSize minimumSizeHint() const override {
        // At least three text lines, or less when the rows are shorter: with 18 pixels a line,
        // rows 200 high give 54 and rows 30 high give 30.
        return {0, std::min(altezzaRighe(), fontMetrics().lineSpacing() * 3)};
    }

private:
    int altezzaRighe() const {
        QWidget *righe = widget();
        if (!righe)
            return 0;
        // Before the area is shown its viewport has no real width yet, so the intended one is
        // used.
        const int larghezza =
            viewport()->width() > 0 && isVisible() ? viewport()->width() : m_larghezza;
        const int altezza = righe->hasHeightForWidth() ? righe->heightForWidth(larghezza) : -1;
        // Wrapped text grows taller as the width shrinks, so the larger figure wins: 120 for this
        // width against a hint of 90 gives 120. Rows that do not depend on width give -1, and the
        // hint decides.
        return std::max(altezza, righe->sizeHint().height());
    }

    int m_larghezza;
};

} // namespace

// The scroll area takes ownership of righe.
QWidget *scorrimentoRighe(QWidget *righe, int larghezza, QWidget *parent) {
    return new ScorrimentoRighe(righe, larghezza, parent);
}

} // namespace orv
