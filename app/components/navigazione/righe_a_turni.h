#pragma once

#include "platform/ui/long_list.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

#include <chrono>
#include <memory>

namespace orv {

// A long list's row factory that spends at most `budget` per turn of the
// event loop: the rows past it get their widget at the next turn. A first
// screenful of heavy rows is then made in a few short turns instead of one
// long stall; the rows in view come first, the margin around them after.
inline ui::LongListView::RowFactory righeATurni(ui::LongListView *vista,
                                                ui::LongListView::RowFactory fai,
                                                std::chrono::milliseconds budget) {
    struct Turno {
        QElapsedTimer orologio;
        bool aperto = false;
        bool rinviate = false;
    };
    auto turno = std::make_shared<Turno>();
    QPointer<ui::LongListView> guardia(vista);
    return [turno, guardia, fai = std::move(fai), budget](const QModelIndex &indice,
                                                          QWidget *parent) -> QWidget * {
        if (!turno->aperto) {
            turno->aperto = true;
            turno->orologio.start();
            if (guardia)
                QTimer::singleShot(0, guardia.data(), [turno, guardia] {
                    turno->aperto = false;
                    if (turno->rinviate && guardia) {
                        turno->rinviate = false;
                        guardia->layoutNow();
                    }
                });
        } else if (turno->orologio.elapsed() >= budget.count()) {
            turno->rinviate = true;
            return nullptr;
        }
        return fai(indice, parent);
    };
}

} // namespace orv
