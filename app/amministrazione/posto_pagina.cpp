/*
 * Hides a widget's direct child widgets and schedules their deletion; its layout stays installed.
 */
#include "amministrazione/posto_pagina.h"

#include <QWidget>

namespace orv {

void svuotaPostoPagina(QWidget *posto) {
    for (QWidget *w : posto->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        w->hide();
        w->deleteLater();
    }
}

} // namespace orv
