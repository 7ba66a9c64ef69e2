#include "time_utenti/malattia/mostra_sheet_malattia.h"

#include "platform/ui/overlay.h"

#include <QApplication>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace orv {

namespace {

// Holds the content; a press that no field took lands here and ends the typing.
class ContenitoreFoglio : public QWidget {
public:
    explicit ContenitoreFoglio(QWidget *contenuto) {
        setObjectName(QStringLiteral("contenitore_foglio"));
        auto *l = new QVBoxLayout(this);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(contenuto);
    }

protected:
    void mousePressEvent(QMouseEvent *event) override {
        if (QWidget *f = QApplication::focusWidget(); f && isAncestorOf(f))
            f->clearFocus();
        QWidget::mousePressEvent(event);
    }
};

} // namespace

QCoro::Task<void> mostraSheetMalattia(QWidget *context, QWidget *contenuto) {
    ui::OverlayOptions opzioni{ui::OverlayPlacement::bottomSheet};
    opzioni.transparentBackground = true;
    opzioni.cornerRadius = 0;
    // A sheet as wide as the request sheets, centred: not a band across a
    // wide window.
    opzioni.maxWidth = 640;
    co_await ui::showBottomSheet(context, new ContenitoreFoglio(contenuto), opzioni);
}

} // namespace orv
